// Settings of the build: the package's assets/data/settings.json (update server host, the trusted
// list's public key, SDK identifiers, limits). A value the file does not give takes the caller's
// fallback; a file that cannot be read or is no JSON object leaves every value at its fallback (and is
// logged, naming the file and the cause: for text that is not JSON, the line and column where it stops).
// Read from any thread.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace core {

class Settings {
  public:
    // Replaces the held settings with those of the file at path; false (the reason in *why) when the
    // file cannot be read or is no JSON object.
    static bool Load(const std::string& path, std::string* why = nullptr);
    // The same from text; false (and nothing held) when it is not a JSON object.
    static bool LoadFromText(std::string_view json);
    static void Reset();

    static std::string Text(std::string_view key, std::string_view fallback = {});
    static std::int64_t Int(std::string_view key, std::int64_t fallback);
    // A copy of every value (an object), for units that read a group of settings at once.
    static nlohmann::json All();

    // Keys the client reads.
    static constexpr const char* kDigestPublicKey = "digestPublicKey";
    static constexpr const char* kUpdateServerHost = "updateServerHost";

  private:
    // Holds parsed when it is an object (else nothing); false when not.
    static bool Hold(nlohmann::json parsed);
};

}  // namespace core
