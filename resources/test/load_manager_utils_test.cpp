/*
 * Table tests for the path helpers that the load manager builds on: normalising and comparing
 * paths, deriving bundle names, stripping a byte order mark, refusing paths that leave the root,
 * and composing the folder paths. Most rows pin down an edge case, such as non-ASCII letters or
 * null inputs. loadFromEditor is a static switch that changes the bundle name rule, so the test
 * that sets it also puts it back.
 */
#include "resources/load_manager_utils.h"

#include <gtest/gtest.h>

#include <optional>

#include "resources/test/test_folder.h"

namespace res {
namespace {

TEST(LoadManagerUtils, StandardizeAndCompare) {
    EXPECT_EQ(LoadManagerUtils::StandardizePath("Lua64\\UI/Login.LUA"), "lua64/ui/login.lua");
    // Every character gets its Unicode simple lower-case mapping, whatever its length in UTF-8.
    const std::pair<const char*, const char*> lowered[] = {
        {"ÉTÉ/Ü.TXT", "été/ü.txt"},
        {"ΣΟΦΙΑ\\Ж", "σοφια/ж"},
        {"\u0130x", "ix"},               // İ: the simple mapping is the one character i
        {"\u212A", "k"},                 // the Kelvin sign, three bytes, maps to one
        {"bad\xff\xc3", "bad\xff\xc3"},  // bytes that are not UTF-8 stay
    };
    // Lower-casing can shorten the text: the Kelvin sign goes from three bytes to one, so the
    // result cannot be assumed to have the length of the input.
    for (const auto& [in, out] : lowered) EXPECT_EQ(LoadManagerUtils::StandardizePath(in), out) << in;
    struct Case {
        // An absent value stands for a null path, which equals another null but not the empty
        // string.
        std::optional<std::string_view> a, b;
        bool equal;
    };
    // The Kelvin row compares 5 bytes with 3, so an early exit on unequal length would give the
    // wrong answer.
    const Case cases[] = {
        {"Lua64\\UI\\Login.lua", "lua64/ui/login.LUA", true},
        {"a/b", "a/b", true},
        {std::nullopt, std::nullopt, true},
        {std::nullopt, "", false},
        {"", std::nullopt, false},
        {"a/b", "a/bc", false},
        {"a/b", "a/c", false},
        {"a\\b", "a/b", true},
        {"ÉTÉ\\Ü.txt", "été/ü.TXT", true},
        {"\u212A/a", "k/A", true},  // different lengths in bytes, equal once lower-cased
        {"été/a", "été/b", false},
        {"été", "éte", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadManagerUtils::PathEquals(c.a, c.b), c.equal)
            << (c.a ? *c.a : "null") << " vs " << (c.b ? *c.b : "null");
    }
    EXPECT_TRUE(LoadManagerUtils::PathCharEquals('\\', '/'));
    EXPECT_TRUE(LoadManagerUtils::PathCharEquals('Q', 'q'));
    EXPECT_FALSE(LoadManagerUtils::PathCharEquals('a', 'b'));
}

TEST(LoadManagerUtils, BundleNameRule) {
    struct Case {
        const char* name;
        bool editor;
        const char* expected;
    };
    // Outside the editor the suffix is added unless it is already there in any case, so it cannot
    // double up; in the editor it is removed. "data" is the exception and gets no suffix in either
    // mode.
    const Case cases[] = {
        {"DATA", false, "data"},
        {"Data", true, "data"},
        {"UI/Login", false, "ui/login.orvex3d"},
        {"ui/login.orvex3d", false, "ui/login.orvex3d"},
        {"UI/Login.Orvex3D", false, "ui/login.orvex3d"},
        {"ui/login.orvex3d", true, "ui/login"},
        {"ui/login", true, "ui/login"},
        {"UI\\Login", false, "ui\\login.orvex3d"},  // separators are left alone
        {"ÉTÉ/Ü", false, "été/ü.orvex3d"},
    };
    for (const Case& c : cases) {
        // The switch is set for each row because GetRealPath reads it during the call.
        LoadManagerUtils::loadFromEditor = c.editor;
        EXPECT_EQ(LoadManagerUtils::GetRealPath(c.name), c.expected) << c.name << " editor " << c.editor;
    }
    // Later tests in the same process would otherwise run with the value of the last row.
    LoadManagerUtils::loadFromEditor = false;
}

TEST(LoadManagerUtils, RemoveBOM) {
    struct Case {
        ByteArray in, out;
    };
    // Only the complete sequence EF BB BF at the start is removed. Two of its bytes, or a third
    // byte of BE, are ordinary content and stay.
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF, 0x41}, {0x41}},
        {{0xEF, 0xBB, 0xBF}, {}},
        {{}, {}},
        {{0x41}, {0x41}},
        {{0xEF, 0xBB}, {0xEF, 0xBB}},
        {{0xEF, 0xBB, 0xBE, 0x41}, {0xEF, 0xBB, 0xBE, 0x41}},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadManagerUtils::RemoveBOM(c.in), c.out);
}

TEST(LoadManagerUtils, RefusesUnsafePaths) {
    struct Case {
        std::string path;
        bool safe;
    };
    // Dots count only as a whole segment, so "..d" is accepted while "a/.." is refused although it
    // stays inside the root. Backslashes separate segments just as slashes do. The last row passes
    // its length because the text would otherwise end at the zero byte and read as plain "a".
    const Case cases[] = {
        {"lua64/main.lua", true},
        {"a/b.c/..d", true},
        {"Lua64\\Main.lua", true},
        {"", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"../x", false},
        {"a/../../x", false},
        {"a\\..\\x", false},
        {"a/./b", false},
        {".", false},
        {"a/..", false},
        {"C:/windows", false},
        {"c:x", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadManagerUtils::IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(LoadManagerUtils, PathsComeFromTheFoldersAndAreCached) {
    testing::TestFolder folder;
    testing::AppFolders app(folder);
    // The Lua folder depends on the pointer size of the running build: 8 bytes give "lua64",
    // anything else "lua".
    const std::string root = sizeof(void*) == 8 ? "lua64" : "lua";
    EXPECT_EQ(LoadManagerUtils::dataPath(), app.persistent + "/data");
    EXPECT_EQ(LoadManagerUtils::packagePath(), app.package + "/assets/data");
    EXPECT_EQ(LoadManagerUtils::luaRootPath(), root);
    // The Lua root is a relative name, so the config path joins it to the data folder.
    EXPECT_EQ(LoadManagerUtils::configPath(), app.persistent + "/data/" + root + "/model/luavo");
    EXPECT_EQ(LoadManagerUtils::rootPath(), "Assets/Vandrel");
    EXPECT_STREQ(LoadManagerUtils::platformName, "android");
}

}  // namespace
}  // namespace res
