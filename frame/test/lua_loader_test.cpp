#include "frame/lua_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "binding/lua_state.h"
#include "core/trusted_digests.h"
#include "engine/application.h"
#include "frame/test/fake_load_manager.h"
#include "resources/test/log_capture.h"
#include "resources/test/test_folder.h"

namespace frame {
namespace {

// Where a copy of the module "ui/login" lies, and under which digest key.
enum Source { Downloaded = 1, Loose = 2, Container = 4, Package = 8 };

struct Case {
    const char* what;
    int present;  // sources that hold a copy (each copy's text is its source's name)
    int listed;   // sources whose copy the digest list confirms
    bool battleTest = false;
    bool withState = true;
    const char* name = "ui/login";
    const char* expect = nullptr;  // the bytes returned, or none
    bool refusedLogged = false;
};

class LuaLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        key = core::TrustedDigests::GenerateKeyPair();
        state = std::make_unique<binding::LuaState>();
    }
    void TearDown() override { core::TrustedDigests::Install(nullptr); }

    // Builds the sources of one case and the digest list that confirms the listed ones.
    void Arrange(const res::testing::AppFolders& folders, const Case& c) {
        core::DigestList list;
        list.version = 1;
        auto put = [&](int source, const std::string& text, const std::string& digestKey) {
            if (c.listed & source) list.files[digestKey] = core::TrustedDigests::Sha256Hex(text);
        };
        if (c.present & Downloaded) {
            folder->Write("persistent/data/lua64/ui/login.lua", "downloaded");
            folder->Write("persistent/data/lua64/only/down.lua", "downloaded");
        }
        put(Downloaded, "downloaded", "lua64/ui/login.lua");
        put(Downloaded, "downloaded", "lua64/only/down.lua");
        if (c.present & Loose) folder->Write("persistent/data/lua64/Lua64/ui/login.lua", "loose");
        put(Loose, "loose", "lua64/lua64/ui/login.lua");
        if (c.present & Container) lm.data["lua64/ui/login.lua"] = "container";
        put(Container, "container", "lua64/ui/login.lua");
        if (c.present & Package) {
            lm.package["lua64/ui/login.lua"] = "package";
            lm.package["lua64/main.lua"] = "main";
        }
        auto digests = std::make_shared<core::TrustedDigests>(key.publicHex);
        std::string bytes = list.Serialize();
        digests->LoadPackageList(bytes, core::TrustedDigests::Sign(key.privatePem, bytes));
        core::TrustedDigests::Install(digests);
        (void)folders;
    }

    core::TrustedDigests::KeyPair key;
    std::unique_ptr<binding::LuaState> state;
    std::unique_ptr<res::testing::TestFolder> folder;
    testing::FakeLoadManager lm;
};

TEST_F(LuaLoaderTest, ReadFileRules) {
    const Case cases[] = {
        {"package source needs no confirmation", Package, 0, false, true, "ui/login", "package"},
        {"Main.lua and Main resolve alike", Package, 0, false, true, "Main.lua", "main"},
        {"Main", Package, 0, false, true, "Main", "main"},
        {"container source confirmed", Container | Package, Container, false, true, "ui/login", "container"},
        {"container source unlisted is refused", Container | Package, 0, false, true, "ui/login", nullptr,
         true},
        {"downloaded copy wins", Downloaded | Container | Package, Downloaded, false, true, "ui/login",
         "downloaded"},
        {"refused downloaded copy stops the fallback", Downloaded | Package, 0, false, true, "ui/login",
         nullptr, true},
        {"battle test ignores the downloaded copy", Downloaded | Package, 0, true, true, "ui/login",
         "package"},
        {"no state: no downloaded copy", Downloaded | Package, 0, false, false, "ui/login", "package"},
        {"downloaded copy by name alone", Downloaded, Downloaded, false, true, "only/down", "downloaded"},
        {"loose copy overrides a load-manager file", Loose | Package, Loose, false, true, "ui/login",
         "loose"},
        {"loose copy unlisted is refused", Loose | Package, 0, false, true, "ui/login", nullptr, true},
        {"loose copy alone is never found", Loose, Loose, false, true, "ui/login", nullptr},
        {"nothing anywhere", 0, 0, false, true, "ui/login", nullptr},
        {"empty name", Package, 0, false, true, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder = std::make_unique<res::testing::TestFolder>();
        res::testing::AppFolders folders(*folder);
        lm = testing::FakeLoadManager();
        Arrange(folders, c);
        state->SetGlobal("IsBattleTest", c.battleTest);
        binding::LuaState* s = c.withState ? state.get() : nullptr;
        LuaLoader loader([s] { return s; });
        loader.SetLoadManager(&lm);
        loader.AddSearchPath("Lua64/?.lua");
        loader.AddSearchPath("Lua64/binding/?.lua");
        res::testing::LogCapture log;
        auto got = loader.ReadFile(c.name);
        EXPECT_EQ(got.has_value(), c.expect != nullptr);
        if (got && c.expect) {
            EXPECT_EQ(*got, c.expect);
        }
        EXPECT_EQ(!log.errors.empty(), c.refusedLogged);
    }
}

// After a read that gave nothing, the reader says where it looked, in order, or why it refused what it
// found.
TEST_F(LuaLoaderTest, SearchedNamesThePlacesInOrderOrTheRefusal) {
    const std::string refused = " was found but refused: the trusted digest list does not confirm it (";
    struct Expect {
        Case c;
        std::string searched;  // $P stands for the persistent folder, $K for the package folder
    };
    const std::string places =
        "Lua64/ui/login.lua, Lua64/binding/ui/login.lua, each first in the data source, "
        "then in the package folder $K/assets/data (paths in lower case)";
    const Expect cases[] = {
        {{"nothing anywhere", 0, 0},
         "searched, in order: the downloaded copy $P/data/lua64/ui/login.lua, then " + places},
        {{"battle test: no downloaded copy", 0, 0, true}, "searched, in order: " + places},
        {{"refused downloaded copy", Downloaded | Package, 0},
         "$P/data/lua64/ui/login.lua" + refused +
             "lua64/ui/login.lua), and a refused source ends the search"},
        {{"refused container copy", Container | Package, 0},
         "Lua64/ui/login.lua" + refused + "lua64/ui/login.lua), and a refused source ends the search"},
        {{"refused name", 0, 0, false, true, "../secret"},
         "the name ../secret is refused (a \"..\" segment, a NUL, or a rooted path outside the data folder)"},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.c.what);
        folder = std::make_unique<res::testing::TestFolder>();
        res::testing::AppFolders folders(*folder);
        lm = testing::FakeLoadManager();
        Arrange(folders, e.c);
        state->SetGlobal("IsBattleTest", e.c.battleTest);
        LuaLoader loader([this] { return state.get(); });
        loader.SetLoadManager(&lm);
        loader.AddSearchPath("Lua64/?.lua");
        loader.AddSearchPath("Lua64/binding/?.lua");
        res::testing::LogCapture log;
        ASSERT_EQ(loader.ReadFile(e.c.name), std::nullopt);
        std::string expected = e.searched;
        for (auto [mark, path] : {std::pair{"$P", folders.persistent}, std::pair{"$K", folders.package}})
            for (auto at = expected.find(mark); at != std::string::npos; at = expected.find(mark))
                expected.replace(at, 2, path);
        EXPECT_EQ(loader.Searched(e.c.name), expected);
    }
}

TEST_F(LuaLoaderTest, FindFileAndRefusedNames) {
    folder = std::make_unique<res::testing::TestFolder>();
    res::testing::AppFolders folders(*folder);
    Arrange(folders, {"", Package | Downloaded, Downloaded});
    LuaLoader loader([this] { return state.get(); });
    loader.SetLoadManager(&lm);
    loader.AddSearchPath("Lua64/?.lua");
    loader.AddSearchPath("Lua64/?.lua");  // no entry twice
    EXPECT_EQ(loader.searchPaths().size(), 1u);
    EXPECT_EQ(loader.FindFile(""), "");
    EXPECT_EQ(loader.FindFile("Main.lua"), "Lua64/Main.lua");
    EXPECT_EQ(loader.FindFile("Main"), "Lua64/Main.lua");
    EXPECT_EQ(loader.FindFile("nope"), std::nullopt);
    EXPECT_EQ(loader.FindFile("/abs/x"), "/abs/x.lua");

    // A rooted name inside the data folder is a downloaded copy (its candidate is lower case, so the
    // folder here is too); outside it, or with "..", refused.
    {
        std::string root = "/tmp/vandrel-lualoader-" + std::to_string(::getpid());
        engine::Application::SetPersistentDataPath(root + "/persistent");
        res::LoadManagerUtils::ClearCachedPaths();
        std::filesystem::create_directories(root + "/persistent/data/lua64/ui");
        std::ofstream(root + "/persistent/data/lua64/ui/login.lua") << "downloaded";
        EXPECT_EQ(loader.ReadFile(root + "/persistent/data/lua64/ui/login.lua"), "downloaded");
        EXPECT_EQ(loader.ReadFile(root + "/persistent/data/lua64/ui/login"), "downloaded");
        std::filesystem::remove_all(root);
        engine::Application::SetPersistentDataPath(folders.persistent);
        res::LoadManagerUtils::ClearCachedPaths();
    }
    lm.asked.clear();
    for (std::string bad :
         {std::string("../secret"), std::string("ui/../../x"), std::string("ui\\..\\x"),
          std::string("ui/lo\0gin", 9), std::string("/etc/passwd"), folders.persistent + "/data/../x"}) {
        res::testing::LogCapture log;
        EXPECT_EQ(loader.ReadFile(bad), std::nullopt) << bad;
        EXPECT_EQ(log.errors.size(), 1u) << bad;
    }
    EXPECT_TRUE(lm.asked.empty());  // refused before any file was touched
}

TEST_F(LuaLoaderTest, RequireThroughTheReader) {
    folder = std::make_unique<res::testing::TestFolder>();
    res::testing::AppFolders folders(*folder);
    Arrange(folders, {"", Package, 0});
    lm.package["lua64/a/b/c.lua"] = "return 'abc'";
    LuaLoader loader([this] { return state.get(); });
    loader.SetLoadManager(&lm);
    loader.AddSearchPath("Lua64/?.lua");
    state->DoString("assert(require('a.b.c') == 'abc')", "t");
    // What the scripts see when there is no source: the places searched, for require and for a start file.
    const std::string searched = "searched, in order: the downloaded copy " + folders.persistent +
                                 "/data/lua64/a/x.lua, then Lua64/a/x.lua, first in the data source";
    try {
        state->DoString("require('a.x')", "t");
        ADD_FAILURE() << "require of a missing module succeeded";
    } catch (const binding::LuaError& e) {
        EXPECT_NE(std::string(e.what()).find("no source 'a/x' from the script reader: " + searched),
                  std::string::npos)
            << e.what();
    }
    try {
        state->DoFile("a/x.lua");
        ADD_FAILURE() << "a missing start file ran";
    } catch (const binding::LuaError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot open a/x.lua: " + searched, 0), 0u) << e.what();
    }
}

}  // namespace
}  // namespace frame
