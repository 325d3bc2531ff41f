// Making a feature from a renderer-data entry and reading the entry's settings: each value the entry
// gives, of the right kind and range, replaces the default; any other value is refused with the
// setting's name.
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

// The whole number a value holds when it lies in [low, high]; a larger one is refused, never cut to
// its low bits.
inline std::optional<std::int64_t> WholeNumberIn(const nlohmann::json& v, std::int64_t low,
                                                 std::int64_t high) {
    if (!v.is_number_integer()) return std::nullopt;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (high < 0 || u > static_cast<std::uint64_t>(high)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    const auto i = v.get<std::int64_t>();
    if (i < low || i > high) return std::nullopt;
    return i;
}

inline void ReadSetting(const nlohmann::json& settings, const char* name, int& out) {
    if (const auto* v = Setting(settings, name)) {
        const auto n = WholeNumberIn(*v, INT_MIN, INT_MAX);
        if (!n) throw std::invalid_argument(std::string("setting ") + name + " is not an integer of 32 bits");
        out = static_cast<int>(*n);
    }
}

// A layer mask: a whole number of 0 to 2^32 - 1.
inline void ReadSetting(const nlohmann::json& settings, const char* name, std::uint32_t& out) {
    if (const auto* v = Setting(settings, name)) {
        const auto n = WholeNumberIn(*v, 0, 0xFFFFFFFFll);
        if (!n) throw std::invalid_argument(std::string("setting ") + name + " is not a layer mask");
        out = static_cast<std::uint32_t>(*n);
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
