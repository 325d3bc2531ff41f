// AppConst and VersionInfo: the configuration constants and the version numbers the scripts read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace core {

struct AppConst {
    static constexpr const char* channelName = "Oversea";
    static constexpr const char* kUpdateServerPath = "/updaty2/zs/";
    // Scheme and host of the update server ("https://host"), a setting of the build; empty until set.
    static inline std::string updateServerHost;
    // The update server's address followed by the path "/updaty2/zs/".
    static std::string updateServerUrl() { return updateServerHost + kUpdateServerPath; }
    static inline std::string configUrl = "";
    static inline std::string ConfigPath = "/sea/lua/Configs";
    static constexpr bool DebugMode = false;
    static constexpr bool ExampleMode = false;
    static constexpr bool UpdateMode = false;
    static constexpr bool LuaByteMode = false;
    static constexpr bool LuaBundleMode = false;
    static constexpr const char* AppName = "Vandrel";
    static constexpr const char* LuaTempDir = "Lua/";
    static constexpr const char* AppPrefix = "Vandrel_";
    static constexpr const char* ExtName = ".orvex3d";
    static constexpr const char* AssetDir = "StreamingAssets";
    static constexpr const char* WebUrl = "";
    // The application data folder + "/Vandrel".
    static std::string FrameworkRoot();
};

struct VersionInfo {
    static inline std::optional<std::string> urlConfigStr;
    static inline std::optional<std::string> onlineVersionInfo;
    static inline std::int32_t resVersion = 1;
    static inline std::int32_t localPatchVer = 0;
    static inline std::int32_t onlinePatchVer = 0;
    static inline std::int32_t dataVer = 0;
    static inline std::int32_t cppVersion = 27;
    static inline std::int32_t coreVersion = 1;
    static inline std::int32_t buildVersion = 1;
    static inline std::int32_t bundleVersion = 1;
};

}  // namespace core
