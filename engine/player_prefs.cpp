/*
 * Keeps the preferences as one JSON object in memory and mirrors it to disk. Getters and setters
 * lock the one shared State, let Values() bring the file in when needed, then look up or replace a
 * single entry. Values() must run before Write(), because it sets the path that Write() uses. A
 * failed write is logged and the change stays in memory, so it goes out with the next write that
 * succeeds.
 */
#include "engine/player_prefs.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "engine/application.h"
#include "engine/atomic_file.h"
#include "engine/log.h"

namespace engine {
namespace {

// Each value is stored as {"int": n}, {"float": x} or {"string": s}, so the type survives the file.
struct State {
    std::mutex mutex;
    nlohmann::json values = nlohmann::json::object();
    std::string loadedFrom;
    bool loaded = false;
};

State& S() {
    static State state;
    return state;
}

std::string PathFor(const std::string& folder) {
    return folder + "/playerprefs.json";
}

// Callers hold the mutex.
nlohmann::json& Values() {
    auto& s = S();
    std::string path = PathFor(Application::persistentDataPath());
    // The path is compared on every call, so a changed data folder drops the old values and reads
    // the file there.
    if (s.loaded && s.loadedFrom == path) return s.values;
    // Set before the read, so a missing or damaged file is not tried again on each call.
    s.loaded = true;
    s.loadedFrom = path;
    s.values = nlohmann::json::object();
    std::ifstream in(path, std::ios::binary);
    if (!in) return s.values;
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad or empty text gives a discarded value, which is no object and so
    // takes the warning branch.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_object())
        s.values = std::move(parsed);
    else
        Debug::LogWarning("PlayerPrefs: " + path + " is damaged; starting with no stored preferences");
    return s.values;
}

void Write() {
    auto& s = S();
    try {
        WriteFileAtomically(s.loadedFrom, s.values.dump());
    } catch (const std::exception& e) {
        Debug::LogError(std::string("PlayerPrefs: ") + e.what());
    }
}

template <class T>
T Get(const std::string& key, const char* type, T defaultValue) {
    std::lock_guard lock(S().mutex);
    auto& values = Values();
    auto it = values.find(key);
    if (it == values.end() || !it->is_object()) return defaultValue;
    // SetInt stores {"int": 5} under the key, so GetFloat finds no "float" member there and gives
    // the default.
    auto v = it->find(type);
    if (v == it->end()) return defaultValue;
    try {
        return v->get<T>();
    } catch (const nlohmann::json::exception&) {
        return defaultValue;
    }
}

// The key as the file would spell it, with bytes that are not UTF-8 shown as U+FFFD.
std::string Quoted(const std::string& key) {
    // The strict default would throw on the very bytes this text is meant to show.
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A value the file cannot hold is refused before it reaches the values, which would fail every later
// write of the file.
template <class T>
void Set(const std::string& key, const char* type, const T& value) {
    if (!PlayerPrefs::IsStorableText(key))
        throw std::invalid_argument("PlayerPrefs: the key " + Quoted(key) + " is not UTF-8 text; not stored");
    if constexpr (std::is_same_v<T, std::string>) {
        if (!PlayerPrefs::IsStorableText(value))
            throw std::invalid_argument("PlayerPrefs: the text for " + Quoted(key) +
                                        " is not UTF-8; not stored");
    }
    std::lock_guard lock(S().mutex);
    // Replaces the whole entry, so a key that held {"int": 5} and is set to a float keeps no
    // "int".
    Values()[key] = nlohmann::json{{type, value}};
    Write();
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    return Get<int>(key, "int", defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Get<float>(key, "float", defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Get<std::string>(key, "string", defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Set(key, "int", value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
    Set(key, "float", value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Set(key, "string", value);
}

// Checked by the writer itself, so a text passes exactly when the file can hold it.
bool PlayerPrefs::IsStorableText(std::string_view text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    return Values().contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    // An unknown key changes nothing, so the file is not rewritten.
    if (Values().erase(key) > 0) Write();
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(S().mutex);
    Values() = nlohmann::json::object();
    Write();
}

void PlayerPrefs::Save() {
    std::lock_guard lock(S().mutex);
    // Called for its effect: without it, a Save before anything was read would write an empty
    // object to an empty path.
    Values();
    Write();
}

std::string PlayerPrefs::FilePath() {
    return PathFor(Application::persistentDataPath());
}

void PlayerPrefs::Reload() {
    std::lock_guard lock(S().mutex);
    // The values stay until the next Values(), which replaces them with the file's, so a change
    // whose write failed is lost.
    S().loaded = false;
}

}  // namespace engine
