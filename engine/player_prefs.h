// PlayerPrefs: stored preferences, int, float and text values by key.
//
// They live in one file, "playerprefs.json" in the persistent data folder, read on first use (and again
// when that folder changes) and replaced atomically after every change, so a crash loses nothing. A key
// holds one type at a time; reading it as another type gives the default. Keys and texts must be UTF-8:
// the file cannot hold other bytes, so Set refuses them (std::invalid_argument naming the key) and what
// is stored stays as it was.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
  public:
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    // Whether a key or a text can be stored (it is UTF-8).
    static bool IsStorableText(std::string_view text);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the file now (changes are already written; kept for callers that ask for it).
    static void Save();

    static std::string FilePath();
    // Forgets what was read, so the next call reads the file again (tests).
    static void Reload();
};

}  // namespace engine
