// Making a feature from a renderer-data entry and reading the entry's settings: each value the entry
// gives, of the right kind, replaces the default; a value of another kind is refused with the setting's
// name.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "engine/graphics/render_pass.h"
#include "engine/graphics/renderer_data.h"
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
        if (!v->is_number()) throw std::invalid_argument(std::string("setting ") + name + " is not a number");
        out = v->get<float>();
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
        if (!v->is_number_integer())
            throw std::invalid_argument(std::string("setting ") + name + " is not an integer");
        out = v->get<int>();
    }
}

// A layer mask: a whole number of 0 to 2^32 - 1.
inline void ReadSetting(const nlohmann::json& settings, const char* name, std::uint32_t& out) {
    if (const auto* v = Setting(settings, name)) {
        if (!v->is_number_integer() || v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 0xFFFFFFFFll)
            throw std::invalid_argument(std::string("setting ") + name + " is not a layer mask");
        out = static_cast<std::uint32_t>(v->get<std::int64_t>());
    }
}

// Three numbers [x, y, z].
inline void ReadSetting(const nlohmann::json& settings, const char* name, engine::Vector3& out) {
    if (const auto* v = Setting(settings, name)) {
        if (!v->is_array() || v->size() != 3 || !(*v)[0].is_number() || !(*v)[1].is_number() ||
            !(*v)[2].is_number())
            throw std::invalid_argument(std::string("setting ") + name + " is not three numbers");
        out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
    }
}

inline void ReadSetting(const nlohmann::json& settings, const char* name, engine::RenderPassEvent& out) {
    int event = static_cast<int>(out);
    ReadSetting(settings, name, event);
    out = static_cast<engine::RenderPassEvent>(event);
}

}  // namespace render
