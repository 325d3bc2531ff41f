// The minimal game (examples/minimal) runs and talks to the demo's game server: as the build packs it,
// and as a game made outside the tree is, its loading module compiled against the build's module
// headers (sdk/) and the game packed by vtool game pack.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/test/background.h"
#include "resources/test/file_text.h"
#include "resources/test/shell.h"

namespace {

namespace fs = std::filesystem;

using res::testing::ReadText;

constexpr const char* kAnswer = "Minimal: the server answered message 100: hello";

class MinimalGame : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "vandrel-minimal-XXXXXX").string();
        root = ::mkdtemp(templ.data());
        // The demo's game server on a free port, which the game's scripts read from DEMO_SERVER_PORT.
        server = std::make_unique<apptest::Background>(Vtool(), "server --port 0 --lifetime 120",
                                                       root / "server.log");
        ASSERT_TRUE(apptest::WaitFor(root / "server.log", "listening")) << ReadText(root / "server.log");
        const std::string listening = ReadText(root / "server.log");
        ::setenv("DEMO_SERVER_PORT", listening.substr(listening.rfind(" port ") + 6).c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("DEMO_SERVER_PORT");
        server.reset();
        fs::remove_all(root);
    }
    static std::string Vtool() { return (fs::path(VANDREL_EXE).parent_path() / "vtool").string(); }

    fs::path root;
    std::unique_ptr<apptest::Background> server;
};

TEST_F(MinimalGame, RunsAndTalksToTheDemoServer) {
    const std::string minimal = VANDREL_SOURCE_DIR "/examples/minimal";
    struct Folders {
        fs::path package, persistent;
    };
    struct Case {
        std::string name;
        // Lays out the game's folders below root.
        std::function<Folders()> layOut;
    };
    const Case cases[] = {
        {"packed by the build",
         [&] {
             fs::create_directories(root / "build");
             fs::copy(VANDREL_MINIMAL_DIR "/persistent", root / "build/persistent",
                      fs::copy_options::recursive);
             return Folders{VANDREL_MINIMAL_DIR "/package", root / "build/persistent"};
         }},
        {"made outside the tree",
         [&] {
             const fs::path out = root / "outside";
             const auto compiled = res::testing::Shell(
                 "mkdir -p " + out.string() +
                 " && " VANDREL_CXX " -shared $(PKG_CONFIG_PATH=" VANDREL_SDK_DIR
                 "/lib/pkgconfig pkg-config --cflags vandrel-module) -o " +
                 (out / "loading.dll.txt").string() + " " + minimal + "/modules/loading.cpp");
             EXPECT_EQ(compiled.status, 0) << compiled.out;
             const auto packed =
                 res::testing::Shell(Vtool() + " game pack " + minimal + " " + out.string() + " --keys " +
                                     (out / "keys").string() + " --file bundles/modules/loading.dll.txt=" +
                                     (out / "loading.dll.txt").string());
             EXPECT_EQ(packed.status, 0) << packed.out;
             return Folders{out / "package", out / "persistent"};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folders folders = c.layOut();
        const fs::path out = root / (c.name + ".out");
        apptest::Background client(VANDREL_EXE,
                                   "--package " + folders.package.string() + " --persistent " +
                                       folders.persistent.string() + " --fps 200",
                                   out);
        EXPECT_TRUE(apptest::WaitFor(out, kAnswer)) << ReadText(out);
        EXPECT_EQ(client.Stop(SIGTERM), 0) << ReadText(out);
        // The one error is the absent hot-fix module's, which is optional; its absence is only logged.
        std::istringstream lines(ReadText(out));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("[Error]")) {
                EXPECT_EQ(line, "[Error] hot-update module not found: Hotfix/hotfix.dll.txt");
            }
            EXPECT_FALSE(line.starts_with("[Exception]")) << line;
        }
        EXPECT_NE(ReadText(folders.persistent / "OrvexLog.txt").find(kAnswer), std::string::npos);
    }
}

}  // namespace
