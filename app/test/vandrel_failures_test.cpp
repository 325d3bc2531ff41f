// The client's failures, each on a copy of the demo's folders: what a user meets, the status the run
// ends with and the line that names the cause.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/test/background.h"
#include "core/trusted_digests.h"
#include "engine/bundle_writer.h"
#include "resources/test/file_text.h"
#include "resources/test/shell.h"
#include "resources/vfs/container_writer.h"
#include "resources/vfs/virtual_file_system.h"

namespace {

namespace fs = std::filesystem;

using res::testing::Outcome;
using res::testing::ReadText;
using res::testing::Shell;
using res::testing::WriteText;

class VandrelFailures : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "vandrel-fail-XXXXXX").string();
        root = ::mkdtemp(templ.data());
        fs::copy(fs::path(VANDREL_DEMO_DIR) / "package", root / "package", fs::copy_options::recursive);
        fs::copy(fs::path(VANDREL_DEMO_DIR) / "persistent", root / "persistent", fs::copy_options::recursive);
        demoSettings = ReadText(Data() / "settings.json");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path Data() const { return root / "package/assets/data"; }
    fs::path Container() const { return root / "persistent/android_0.vq5"; }
    std::string Args() const {
        return " --persistent " + (root / "persistent").string() + " --package " +
               (root / "package").string();
    }
    Outcome Vandrel(const std::string& args) { return Shell(std::string(VANDREL_EXE) + Args() + " " + args); }
    // The demo's settings with one key set to a JSON value.
    void SetSetting(const std::string& key, const std::string& json) {
        nlohmann::json settings = nlohmann::json::parse(demoSettings);
        settings[key] = nlohmann::json::parse(json);
        WriteText(Data() / "settings.json", settings.dump(2));
    }

    // A module that loads and is trusted but is no loading module: the demo's hot-fix module, packed in
    // the loading module's bundle, with the digest list signed again by the demo's key.
    void ReplaceLoadingModuleWithTheHotFixModule() {
        const std::string module = ReadText(DEMO_HOTFIX_MODULE);
        ASSERT_FALSE(module.empty());
        const auto bundle = engine::BuildBundle({{"loading.dll", engine::AssetType::TextAsset,
                                                  std::vector<std::uint8_t>(module.begin(), module.end())}},
                                                {});
        WriteText(Data() / "internal/script/loading.dll.txt.orvex3d",
                  std::string(bundle.begin(), bundle.end()));
        Trust("internal/script/loading.dll.txt", module);
    }

    // The digest list with the key's digest set to that of the bytes, signed again by the demo's key.
    void Trust(const std::string& key, const std::string& bytes) {
        auto list = core::DigestList::Parse(ReadText(Data() / "digests.json"));
        ASSERT_TRUE(list);
        list->files[key] = core::TrustedDigests::Sha256Hex(bytes);
        const std::string serialized = list->Serialize();
        WriteText(Data() / "digests.json", serialized);
        WriteText(
            Data() / "digests.json.sig",
            core::TrustedDigests::Sign(ReadText(fs::path(VANDREL_DEMO_DIR) / "keys/game.key"), serialized));
    }

    fs::path root;
    std::string demoSettings;
};

// Every start-up that cannot go on ends the run with status 1 and a line that names the file and the cause.
TEST_F(VandrelFailures, StartUpsThatCannotGoOnEndWithStatus1NamingTheCause) {
    const std::string data = Data().string();
    struct Case {
        std::string name;
        std::function<void()> damage;
        std::string line;
        std::string alsoLine = "";
    };
    const Case cases[] = {
        {"no settings file", [&] { fs::remove(Data() / "settings.json"); },
         data + "/settings.json: cannot read the settings: No such file or directory"},
        {"settings file is a folder",
         [&] {
             fs::remove(Data() / "settings.json");
             fs::create_directory(Data() / "settings.json");
         },
         data + "/settings.json: cannot read the settings: not a file"},
        {"settings not JSON",
         [&] {
             WriteText(Data() / "settings.json",
                       "{\n  \"digestPublicKey\": \"ab\"\n  \"recvBufferSize\": 1\n}");
         },
         data + "/settings.json: line 3, column 18: not valid JSON"},
        {"settings not an object", [&] { WriteText(Data() / "settings.json", "[]"); },
         data + "/settings.json: the settings are not a JSON object"},
        {"key too short", [&] { SetSetting("digestPublicKey", "\"abc\""); },
         "settings.json: digestPublicKey: expected 64 hex digits"},
        {"key off the curve", [&] { SetSetting("digestPublicKey", "\"02" + std::string(62, '0') + "\""); },
         "settings.json: digestPublicKey: not a point of the Ed25519 curve"},
        {"frame limit out of range", [&] { SetSetting("maxFrameLength", "10"); },
         "settings.json: maxFrameLength: expected a whole number from 34 to 2147483643"},
        {"unzip limit negative", [&] { SetSetting("unzipMaxEntries", "-5"); },
         "settings.json: unzipMaxEntries: expected a whole number from 0"},
        {"no digest list", [&] { fs::remove(Data() / "digests.json"); },
         "digest list of the package: cannot read " + data + "/digests.json"},
        {"no signature", [&] { fs::remove(Data() / "digests.json.sig"); },
         "digest list of the package: no signature: cannot read " + data + "/digests.json.sig"},
        {"list changed after signing",
         [&] { WriteText(Data() / "digests.json", ReadText(Data() / "digests.json") + " "); },
         "digest list of the package: signature does not verify"},
        {"no loading module", [&] { fs::remove_all(Data() / "internal"); },
         "start-up cannot go on: the loading module Internal/Script/loading.dll.txt did not load"},
        {"loading module without Loading.Main", [&] { ReplaceLoadingModuleWithTheHotFixModule(); },
         "start-up cannot go on: the loading module Internal/Script/loading.dll.txt has no Loading.Main"},
        {"no container, so no Main.lua", [&] { fs::remove(Container()); },
         "cannot open Main.lua: searched, in order: the downloaded copy " + (root / "persistent").string() +
             "/data/lua64/main.lua, then ./Main.lua",
         "Lua64/Main.lua, Lua64/binding/Main.lua, each first in the containers (none holding files is "
         "appended), then in the package folder " +
             data + " (paths in lower case)"},
        {"a container without Main.lua",
         [&] {
             res::WriteContainer(Container().string(), {{"config/other.json", {'{', '}'}}});
         },
         "each first in the container " + Container().string() + ", then in the package folder " + data},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "package");
        fs::copy(fs::path(VANDREL_DEMO_DIR) / "package", root / "package", fs::copy_options::recursive);
        fs::copy_file(fs::path(VANDREL_DEMO_DIR) / "persistent/android_0.vq5", Container(),
                      fs::copy_options::overwrite_existing);
        c.damage();
        const Outcome run = Vandrel("--frames 100 --fps 1000");
        EXPECT_EQ(run.status, 1) << c.name << ":\n" << run.out;
        for (const std::string& line : {c.line, c.alsoLine})
            EXPECT_NE(run.out.find(line), std::string::npos) << c.name << ": no line\n  " << line << "\n"
                                                             << run.out;
    }
}

// A scene bundle loaded from a script, then a normal end: the scene loads, the quit steps come in
// their order, and the run ends with status 0 (the bundle cache once outlived the scene manager and
// crashed the client on its way out).
TEST_F(VandrelFailures, ARunThatLoadedASceneFromAScriptEndsCleanly) {
    const std::string description =
        R"({"objects": [{"name": "Probe Root"}, {"name": "Probe Child", "parent": 0}]})";
    const auto scene =
        engine::BuildBundle({{"probe", engine::AssetType::Scene,
                              std::vector<std::uint8_t>(description.begin(), description.end())}},
                            {"probe"});
    WriteText(Data() / "scenes/probe.orvex.orvex3d", std::string(scene.begin(), scene.end()));
    const std::string main = R"(
function Main()
    LuaFramework.AppFacade.Instance.resourceManager:LoadScene("scenes/probe", false)
end
function OnLevelWasLoaded(name) print("Main: scene loaded " .. name) end
function CSCall_OnApplicationQuit() print("Main: quitting") end
)";
    WriteText(root / "persistent/data/lua64/main.lua", main);
    Trust("lua64/main.lua", main);
    const Outcome run = Vandrel("--frames 10 --fps 1000");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("[Error]"), std::string::npos) << run.out;
    const std::size_t loaded = run.out.find("Main: scene loaded probe");
    const std::size_t quit = run.out.find("Main: quitting");
    const std::size_t destroyed = run.out.find("~GameManager was destroyed");
    ASSERT_NE(loaded, std::string::npos) << run.out;
    EXPECT_LT(loaded, quit) << run.out;
    EXPECT_LT(quit, destroyed) << run.out;
    EXPECT_NE(destroyed, std::string::npos) << run.out;
}

// A damaged container warns once, naming the container and where reading stopped; what was read before
// the damage still serves (here the config file, not Main.lua after it, so the start cannot go on).
TEST_F(VandrelFailures, ADamagedContainerIsNamedOnceWithWhereReadingStopped) {
    const std::string whole = ReadText(Container());
    std::int64_t index = 0;
    int records = 0;
    res::VirtualFileSystem::ReadIndex(
        Container().string(), [&](res::FileEntry&&) { ++records; }, index);
    ASSERT_GE(records, 2);
    // The last record loses its last 4 bytes; the trailer stays.
    WriteText(Container(), whole.substr(0, whole.size() - 8 - 4) + whole.substr(whole.size() - 8));
    const Outcome run = Vandrel("--frames 10 --fps 1000");
    const std::string warning = "[Warning] container " + Container().string() + ": damaged at offset ";
    const std::size_t at = run.out.find(warning);
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(warning, at + 1), std::string::npos) << "warned twice:\n" << run.out;
    const std::string counted =
        std::to_string(records - 1) + " of " + std::to_string(records) + " records read";
    EXPECT_NE(run.out.find(counted, at), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 1) << run.out;
}

// A clean run and the command line's own answers.
TEST_F(VandrelFailures, HelpAndUsageErrors) {
    struct Case {
        std::string args;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"--help", 0, "--persistent DIR"},
        {"-h", 0, "OrvexLog.txt"},
        {"--help", 0, "are on standard output (or standard error) only: the log file"},
        {"--help", 0, "\"Failed to Initialize the Facebook SDK\""},
        {"--help", 0, "\"RequestPermissionAsync encounted an error.\" are expected"},
        {"--frames 1x", 2, "--frames needs a whole number, 0 or more, not '1x'"},
        {"--fps abc", 2, "--fps needs a whole number from 1 to 1000, not 'abc'"},
        {"--frames", 2, "usage: vandrel"},
        {"--start-state Other", 2, "--start-state takes only ProcInit, not 'Other'"},
        {"--frames 3 --fps 1000", 0, "Loading.Main: loading module ready"},
    };
    for (const Case& c : cases) {
        const Outcome run = Vandrel(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << ":\n" << run.out;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.args << ":\n" << run.out;
    }
}

// One client per persistent folder; SIGTERM ends the first cleanly, with its log file complete.
TEST_F(VandrelFailures, ASecondClientOnTheFolderIsRefusedAndSigtermLeavesACompleteLog) {
    const fs::path out = root / "first.out";
    apptest::Background first(VANDREL_EXE, Args() + " --fps 100", out);
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(apptest::WaitFor(out, "Main: a waiting coroutine resumed one frame later")) << ReadText(out);

    const Outcome second = Vandrel("--frames 1");
    EXPECT_EQ(second.status, 1) << second.out;
    EXPECT_NE(second.out.find("is in use by another client (process " + std::to_string(first.pid()) + ")"),
              std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find(".vandrel.lock"), std::string::npos) << second.out;

    EXPECT_EQ(first.Stop(SIGTERM), 0) << ReadText(out);
    // Every message the scripts printed after the sink's first frame is in the file.
    const std::string log = ReadText(root / "persistent/OrvexLog.txt");
    std::istringstream lines(ReadText(out));
    int checked = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[Log] Main: ", 0) != 0) continue;
        EXPECT_NE(log.find("Log : " + line.substr(6)), std::string::npos) << line << "\n" << log;
        ++checked;
    }
    EXPECT_GE(checked, 2) << ReadText(out);
    EXPECT_EQ(Vandrel("--frames 1 --fps 1000").status, 0);  // the folder is free again
}

// A reader that goes away early stops standard output, not the client; the log file goes on.
TEST_F(VandrelFailures, AClosedStandardOutputDoesNotEndTheClient) {
    const Outcome run = Shell("bash -c '" + std::string(VANDREL_EXE) + Args() +
                              " --frames 30 --fps 1000 | head -1 >/dev/null; exit ${PIPESTATUS[0]}'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(ReadText(root / "persistent/OrvexLog.txt").find("Main: a waiting coroutine resumed"),
              std::string::npos);
}

}  // namespace
