// Making a feature from a renderer-data entry and reading the entry's settings: each value the entry
// gives, of the right kind and range, replaces the default; any other value is refused with the
// setting's name. Numbers go through the engine's checked readers: a float must be finite as a float,
// a whole number lie in its range.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/graphics/render_pass.h"
#include "engine/graphics/renderer_data.h"
#include "engine/json_reader.h"
#include "engine/math/vector3.h"

namespace render {

// A feature with the entry's name and active flag, its settings at their defaults.
template <class Feature>
std::unique_ptr<Feature> NewFeature(const engine::RendererFeatureData& data) {
    auto feature = std::make_unique<Feature>();
    feature->name = data.name;
    feature->isActive = data.active;
    return feature;
}

inline const nlohmann::json* Setting(const nlohmann::json& settings, const char* name) {
    if (!settings.is_object()) return nullptr;
    auto it = settings.find(name);
    return it == settings.end() ? nullptr : &*it;
}

inline void ReadSetting(const nlohmann::json& settings, const char* name, float& out) {
    if (const auto* v = Setting(settings, name)) {
        out = engine::ReadFloat(*v, std::string("setting ") + name);
    }
}

inline void ReadSetting(const nlohmann::json& settings, const char* name, bool& out) {
    if (const auto* v = Setting(settings, name)) {
        if (!v->is_boolean())
            throw std::invalid_argument(std::string("setting ") + name + " is not true or false");
        out = v->get<bool>();
    }
}

inline void ReadSetting(const nlohmann::json& settings, const char* name, std::string& out) {
    if (const auto* v = Setting(settings, name)) {
        if (!v->is_string()) throw std::invalid_argument(std::string("setting ") + name + " is not a text");
        out = v->get<std::string>();
    }
}

inline void ReadSetting(const nlohmann::json& settings, const char* name, int& out) {
    if (const auto* v = Setting(settings, name)) {
        out = static_cast<int>(engine::ReadWhole(*v, INT_MIN, INT_MAX, std::string("setting ") + name));
    }
}

// A layer mask: a whole number of 0 to 2^32 - 1.
inline void ReadSetting(const nlohmann::json& settings, const char* name, std::uint32_t& out) {
    if (const auto* v = Setting(settings, name)) {
        out = static_cast<std::uint32_t>(
            engine::ReadWhole(*v, 0, 0xFFFFFFFFll, std::string("setting ") + name));
    }
}

// Three numbers [x, y, z].
inline void ReadSetting(const nlohmann::json& settings, const char* name, engine::Vector3& out) {
    if (const auto* v = Setting(settings, name)) {
        const std::string field = std::string("setting ") + name;
        if (!v->is_array() || v->size() != 3) throw std::invalid_argument(field + " is not three numbers");
        out = {engine::ReadFloat((*v)[0], field), engine::ReadFloat((*v)[1], field),
               engine::ReadFloat((*v)[2], field)};
    }
}

inline void ReadSetting(const nlohmann::json& settings, const char* name, engine::RenderPassEvent& out) {
    int event = static_cast<int>(out);
    ReadSetting(settings, name, event);
    out = static_cast<engine::RenderPassEvent>(event);
}

}  // namespace render
