/*
 * Holds one process-wide JSON object behind a mutex and answers typed lookups from it. Load and
 * LoadFromText pass what they parsed to Hold, which keeps it only when it is an object. A failed
 * load leaves the object empty, so lookups then give their fallbacks.
 */
#include "core/settings.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/json_text.h"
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

bool Settings::Load(const std::string& path, std::string* why) {
    // Values of an earlier load do not survive a failed one. Reset takes the mutex, which is not
    // recursive, so fail must not run while it is held.
    auto fail = [&](std::string reason) {
        engine::Debug::LogError(path + ": " + reason);
        if (why) *why = std::move(reason);
        Reset();
        return false;
    };
    std::error_code ec;
    // The error_code forms report trouble through ec instead of throwing; a missing path passes
    // this test and fails at the open below.
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        return fail("cannot read the settings: not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::string("cannot read the settings: ") + std::strerror(errno));
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) return fail(std::string("cannot read the settings: ") + std::strerror(errno));
    std::string notJson;
    std::optional<nlohmann::json> parsed = ParseJsonText(text.str(), &notJson);
    if (!parsed) return fail(notJson);
    if (!Hold(std::move(*parsed))) return fail("the settings are not a JSON object");
    return true;
}

bool Settings::LoadFromText(std::string_view json) {
    // With exceptions turned off, bad text comes back as a discarded value, which Hold refuses.
    return Hold(nlohmann::json::parse(json, nullptr, false));
}

bool Settings::Hold(nlohmann::json parsed) {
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
    // The parser reads 5.0 as a float, so it takes the fallback; 5 is accepted.
    if (it == H().values.end() || !it->is_number_integer()) return fallback;
    return it->get<std::int64_t>();
}

nlohmann::json Settings::All() {
    std::lock_guard lock(H().mutex);
    return H().values;
}

}  // namespace core
