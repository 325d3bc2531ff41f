#include "engine/player_prefs.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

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
    if (s.loaded && s.loadedFrom == path) return s.values;
    s.loaded = true;
    s.loadedFrom = path;
    s.values = nlohmann::json::object();
    std::ifstream in(path, std::ios::binary);
    if (!in) return s.values;
    std::stringstream text;
    text << in.rdbuf();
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
    auto v = it->find(type);
    if (v == it->end()) return defaultValue;
    try {
        return v->get<T>();
    } catch (const nlohmann::json::exception&) {
        return defaultValue;
    }
}

template <class T>
void Set(const std::string& key, const char* type, const T& value) {
    std::lock_guard lock(S().mutex);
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

bool PlayerPrefs::HasKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    return Values().contains(key);
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    std::lock_guard lock(S().mutex);
    if (Values().erase(key) > 0) Write();
}

void PlayerPrefs::DeleteAll() {
    std::lock_guard lock(S().mutex);
    Values() = nlohmann::json::object();
    Write();
}

void PlayerPrefs::Save() {
    std::lock_guard lock(S().mutex);
    Values();
    Write();
}

std::string PlayerPrefs::FilePath() {
    return PathFor(Application::persistentDataPath());
}

void PlayerPrefs::Reload() {
    std::lock_guard lock(S().mutex);
    S().loaded = false;
}

}  // namespace engine
