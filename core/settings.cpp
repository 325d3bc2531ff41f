#include "core/settings.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"

namespace core {
namespace {

struct Held {
    std::mutex mutex;
    nlohmann::json values = nlohmann::json::object();
};

Held& H() {
    static Held held;
    return held;
}

}  // namespace

void Settings::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Debug::LogWarning("settings: no file " + path + "; using the built-in fallbacks");
        Reset();
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!LoadFromText(text.str())) engine::Debug::LogError("settings: " + path + " is not a JSON object");
}

bool Settings::LoadFromText(std::string_view json) {
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    std::lock_guard lock(H().mutex);
    if (parsed.is_discarded() || !parsed.is_object()) {
        H().values = nlohmann::json::object();
        return false;
    }
    H().values = std::move(parsed);
    return true;
}

void Settings::Reset() {
    std::lock_guard lock(H().mutex);
    H().values = nlohmann::json::object();
}

std::string Settings::Text(std::string_view key, std::string_view fallback) {
    std::lock_guard lock(H().mutex);
    auto it = H().values.find(key);
    if (it == H().values.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

std::int64_t Settings::Int(std::string_view key, std::int64_t fallback) {
    std::lock_guard lock(H().mutex);
    auto it = H().values.find(key);
    if (it == H().values.end() || !it->is_number_integer()) return fallback;
    return it->get<std::int64_t>();
}

nlohmann::json Settings::All() {
    std::lock_guard lock(H().mutex);
    return H().values;
}

}  // namespace core
