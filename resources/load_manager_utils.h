// Where game data lies and how its paths are spelled: load sources, the data and package folders,
// the Lua root, the bundle-name rule, and path standardisation, comparison and checking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace res {

using ByteArray = std::vector<std::uint8_t>;

// Stored as int32 by the scripts.
enum class LoadSource : std::int32_t {
    Auto = 0,     // Data when the file is present there, else Package
    Package = 1,  // the application package
    Data = 2,     // downloaded data in the persistent data folder
};

class LoadManagerUtils {
  public:
    static constexpr const char* platformName = "android";
    static constexpr const char* DATA = "data";
    static constexpr std::string_view kBundleSuffix = ".orvex3d";

    // The editor-mode switch; changes the bundle-name rule and the plain-file loader.
    static bool loadFromEditor;

    static const std::string& rootPath();
    static const std::string& dataPath();     // persistent data + "/data"
    static const std::string& packagePath();  // streaming assets + "/data"
    static const std::string& configPath();   // persistent data + "/data/" + Lua root + "/model/luavo"
    static const std::string& luaRootPath();  // "lua64" in a 64-bit process, else "lua"

    // The paths come from engine::Application and are kept once read; start-up and tests that point
    // the application at other folders empty the cache so that the next read computes them again.
    static void ClearCachedPaths();

    // Lower case (the Unicode simple mapping of every character) with every "\" turned into "/".
    static std::string StandardizePath(std::string_view path);
    // Null is std::nullopt: equal when both are null, unequal when only one is.
    static bool PathEquals(std::optional<std::string_view> path1, std::optional<std::string_view> path2);
    static bool PathCharEquals(char c1, char c2);
    // Drops a leading UTF-8 byte-order mark.
    static ByteArray RemoveBOM(ByteArray data);
    // The bundle-name rule.
    static std::string GetRealPath(std::string_view abName);
    // A bundle name as the bundle cache spells it: standardised, ending in the bundle suffix.
    static std::string BundleCachePath(std::string_view name);
    // Whether two bundle names name one bundle once both are spelt so (the suffix optional on either).
    static bool SameBundle(std::string_view a, std::string_view b);

    // Whether a path from outside may be joined to a folder: after standardising, not empty, no
    // leading "/", no drive letter, no NUL, no "." or ".." segment. A refused path counts as absent.
    static bool IsSafeRelativePath(std::string_view path);

  private:
    static std::string m_DataPath;
    static std::string m_PackagePath;
    static std::string m_ConfigPath;
    static std::string m_LuaRootPath;
};

}  // namespace res
