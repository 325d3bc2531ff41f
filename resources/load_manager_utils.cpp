/*
 * Works out the game's data folders and holds the rules for spelling, comparing and checking
 * paths. The folder getters fill static strings on first use and return references to them, and
 * the config path draws on the Lua root. Comparison of bundle names and the check of relative
 * paths both go through StandardizePath, so a change there reaches them all.
 */
#include "resources/load_manager_utils.h"

#include <algorithm>

#include "core/path_case.h"
#include "engine/application.h"

namespace res {
namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool LoadManagerUtils::loadFromEditor = false;
std::string LoadManagerUtils::m_DataPath;
std::string LoadManagerUtils::m_PackagePath;
std::string LoadManagerUtils::m_ConfigPath;
std::string LoadManagerUtils::m_LuaRootPath;

const std::string& LoadManagerUtils::rootPath() {
    static const std::string root = std::string("Assets/") + "Vandrel";
    return root;
}

const std::string& LoadManagerUtils::dataPath() {
    // Empty means not yet computed; the other cached getters use the same mark.
    if (m_DataPath.empty()) m_DataPath = engine::Application::persistentDataPath() + "/data";
    return m_DataPath;
}

const std::string& LoadManagerUtils::packagePath() {
    if (m_PackagePath.empty()) m_PackagePath = engine::Application::streamingAssetsPath() + "/data";
    return m_PackagePath;
}

const std::string& LoadManagerUtils::configPath() {
    if (m_ConfigPath.empty())
        m_ConfigPath = engine::Application::persistentDataPath() + "/data/" + luaRootPath() + "/model/luavo";
    return m_ConfigPath;
}

const std::string& LoadManagerUtils::luaRootPath() {
    // The script file reader's 64-bit flag: the pointer size is not 4 bytes.
    if (m_LuaRootPath.empty()) m_LuaRootPath = engine::Application::pointerSize() != 4 ? "lua64" : "lua";
    return m_LuaRootPath;
}

// Empties the strings in place, so a reference kept from a getter reads as empty until that getter
// runs again. The config path contains the Lua root, so the two must be cleared together.
void LoadManagerUtils::ClearCachedPaths() {
    m_DataPath.clear();
    m_PackagePath.clear();
    m_ConfigPath.clear();
    m_LuaRootPath.clear();
}

std::string LoadManagerUtils::StandardizePath(std::string_view path) {
    return core::LowerCasePath(path, true);
}

bool LoadManagerUtils::PathEquals(std::optional<std::string_view> path1,
                                  std::optional<std::string_view> path2) {
    if (!path1 && !path2) return true;
    if (!path1 || !path2) return false;
    // Identical spellings are settled without the case-insensitive comparison.
    if (*path1 == *path2) return true;
    return core::PathsEqualIgnoringCase(*path1, *path2);
}

std::string LoadManagerUtils::BundleCachePath(std::string_view name) {
    std::string path = StandardizePath(name);
    // Tested after lower-casing, so a suffix in capitals is recognised and not added twice.
    // "UI\Main" becomes "ui/main" plus the suffix.
    if (!path.ends_with(kBundleSuffix)) path += kBundleSuffix;
    return path;
}

bool LoadManagerUtils::SameBundle(std::string_view a, std::string_view b) {
    return PathEquals(BundleCachePath(a), BundleCachePath(b));
}

// Folds only the letters A to Z, whereas PathEquals hands the whole path to the Unicode-aware
// comparison.
bool LoadManagerUtils::PathCharEquals(char c1, char c2) {
    if (c1 == '\\') c1 = '/';
    if (c2 == '\\') c2 = '/';
    return LowerAscii(c1) == LowerAscii(c2);
}

ByteArray LoadManagerUtils::RemoveBOM(ByteArray data) {
    if (data.size() >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        return ByteArray(data.begin() + 3, data.end());
    }
    return data;
}

std::string LoadManagerUtils::GetRealPath(std::string_view abName) {
    std::string name = core::LowerCasePath(abName, false);
    // The name "data" itself stays without a suffix in both modes. Any other name loses its suffix
    // in editor mode and is given one, if it lacks it, outside.
    if (name == DATA) return name;
    if (loadFromEditor) {
        if (EndsWith(name, kBundleSuffix)) name.resize(name.size() - kBundleSuffix.size());
        return name;
    }
    if (!EndsWith(name, kBundleSuffix)) name += kBundleSuffix;
    return name;
}

// Works on the standardised copy, so "..\a" is caught as "../a" and a drive letter needs testing
// in lower case only.
bool LoadManagerUtils::IsSafeRelativePath(std::string_view path) {
    const std::string p = StandardizePath(path);
    if (p.empty() || p.front() == '/') return false;
    if (p.find('\0') != std::string::npos) return false;
    if (p.size() >= 2 && p[1] == ':' && p[0] >= 'a' && p[0] <= 'z') return false;
    std::size_t start = 0;
    // Compares whole segments: "a/../b" is refused, "a..b" passes. Reaching start == p.size() is
    // fine, as substr gives an empty segment there; that is how a trailing "/" ends the loop.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        const std::string_view segment = std::string_view(p).substr(start, end - start);
        if (segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace res
