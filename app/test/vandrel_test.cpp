#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/options.h"

namespace {

namespace fs = std::filesystem;

TEST(VandrelOptions, ParsesGoodValuesAndRefusesBadOnes) {
    app::Options defaults;
    defaults.persistent = "p";
    defaults.package = "k";
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const std::vector<Case> cases = {
        {{}, true},
        {{"--frames", "0"}, true},
        {{"--persistent", "a", "--package", "b", "--frames", "12", "--fps", "60", "--start-state",
          "ProcInit"},
         true},
        {{"--frames"}, false},
        {{"--frames", "-1"}, false},
        {{"--frames", "3x"}, false},
        {{"--fps", "0"}, false},
        {{"--fps", "ten"}, false},
        {{"--start-state", "ProcMain"}, false},
        {{"--persistent", ""}, false},
        {{"--verbose"}, false},
        {{"frames"}, false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto parsed = app::ParseOptions(c.args, defaults, error);
        EXPECT_EQ(parsed.has_value(), c.ok) << testing::PrintToString(c.args) << " " << error;
        if (!parsed) {
            EXPECT_FALSE(error.empty());
        }
    }
    std::string error;
    auto all = app::ParseOptions(cases[2].args, defaults, error);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->persistent, "a");
    EXPECT_EQ(all->package, "b");
    EXPECT_EQ(all->frames, 12);
    EXPECT_EQ(all->fps, 60);
    EXPECT_TRUE(all->startProcInit);
    auto none = app::ParseOptions({}, defaults, error);
    EXPECT_EQ(none->persistent, "p");
    EXPECT_EQ(none->frames, -1);
}

// Runs vandrel with arguments; returns its exit status and standard output (and error).
int RunVandrel(const std::string& args, std::string& output) {
    std::string command = std::string(VANDREL_EXE) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VandrelRun, RunsTheStartSceneForTheGivenFramesAndReportsBadUse) {
    fs::path dir = fs::temp_directory_path() / ("vandrel_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(VANDREL_DEMO_DIR) / "persistent", dir / "persistent", fs::copy_options::recursive);
    std::string out;
    EXPECT_EQ(
        RunVandrel("--persistent " + (dir / "persistent").string() +
                       " --package " VANDREL_DEMO_DIR "/package --frames 3 --fps 1000 --start-state ProcInit",
                   out),
        0)
        << out;
    EXPECT_NE(out.find("~GameManager was destroyed"), std::string::npos) << out;
    // A persistent folder that is not there yet is made.
    out.clear();
    RunVandrel(
        "--persistent " + (dir / "fresh").string() + " --package " VANDREL_DEMO_DIR "/package --frames 1",
        out);
    EXPECT_TRUE(fs::is_directory(dir / "fresh")) << out;

    out.clear();
    EXPECT_EQ(RunVandrel("--bogus", out), 2);
    EXPECT_NE(out.find("usage: vandrel"), std::string::npos);
    out.clear();
    EXPECT_EQ(RunVandrel("--package " + (dir / "missing").string() + " --frames 1", out), 1);
    EXPECT_NE(out.find("does not exist"), std::string::npos);
    fs::remove_all(dir);
}

// The demo's whole start-up, headless: the loading module from its bundle, its Restart switching to the
// start-up state, the hot-fix module registering a Lua function, "Main.lua" calling it from "Main".
// A copy of the demo's persistent folder keeps the run apart from `make run`.
TEST(VandrelRun, DemoStartsUpThroughBothModulesToMain) {
    fs::path dir = fs::temp_directory_path() / ("vandrel_demo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(VANDREL_DEMO_DIR) / "persistent", dir / "persistent", fs::copy_options::recursive);
    std::string out;
    EXPECT_EQ(RunVandrel("--persistent " + (dir / "persistent").string() +
                             " --package " VANDREL_DEMO_DIR "/package --frames 30 --fps 1000",
                         out),
              0)
        << out;
    const char* expected[] = {
        "Loading.Main: loading module ready",
        "Loading.Restart: no update to download, entering ProcInit",
        "HotFix.Main: registered HotFix.Greet",
        "Main: hot-fix module greets the demo",
    };
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(out.find("[Error]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[Exception]"), std::string::npos) << out;
    fs::remove_all(dir);
}

std::size_t Occurrences(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST(VandrelRun, StartStateProcInitEntersTheStartUpStateOnce) {
    fs::path dir = fs::temp_directory_path() / ("vandrel_procinit_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(VANDREL_DEMO_DIR) / "persistent", dir / "persistent", fs::copy_options::recursive);
    std::string out;
    EXPECT_EQ(RunVandrel("--persistent " + (dir / "persistent").string() + " --package " VANDREL_DEMO_DIR
                         "/package --frames 30 --fps 1000 --start-state ProcInit",
                         out),
              0)
        << out;
    EXPECT_EQ(Occurrences(out, "HotFix.Main: registered HotFix.Greet"), 1u) << out;
    EXPECT_EQ(Occurrences(out, "Main: hot-fix module greets the demo"), 1u) << out;
    EXPECT_EQ(Occurrences(out, "Loading.Restart"), 0u) << out;
    EXPECT_EQ(out.find("[Exception]"), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
