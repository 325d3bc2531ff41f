/*
 * Checks the client's command line at two levels: app::ParseOptions called directly, and the built
 * executable run through a shell, with its exit status and printed text examined. The demo runs
 * use a fresh copy of the persistent folder under the temporary directory, while the demo's
 * package folder is used in place. The expected statuses separate a normal end (0), a run that
 * cannot go ahead (1) and a command line that is refused (2). The rendering test also reads back
 * the PNG files a run leaves behind.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/graphics/gles/rgba_image.h"
#include "resources/test/shell.h"

namespace {

namespace fs = std::filesystem;

TEST(VandrelOptions, ParsesGoodValuesAndRefusesBadOnes) {
    // Both folders are preset because parsing fails without them. Cases that name no folder, the
    // empty one included, then pass or fail on their own arguments.
    app::Options defaults;
    defaults.persistent = "p";
    defaults.package = "k";
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Entries 2 and 12, counted from 0, are parsed again by index after the loop, so a new case
    // put before either one shifts what those later checks read.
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
        {{"--render", "gles", "--screenshot", "shots", "--screenshot-every", "10"}, true},
        {{"--render", "none"}, true},
        {{"--render", "vulkan"}, false},
        {{"--screenshot", "shots"}, false},
        {{"--render", "gles", "--screenshot", ""}, false},
        {{"--render", "gles", "--screenshot-every", "0"}, false},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so the text found after a refusal cannot be left over from
        // an earlier one.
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
    // -1 marks that no frame count was given. The command line cannot produce it, since "--frames
    // -1" is among the refused cases.
    EXPECT_EQ(none->frames, -1);
    EXPECT_EQ(none->render, "none");
    EXPECT_EQ(none->screenshotEvery, 1);
    auto shots = app::ParseOptions(cases[12].args, defaults, error);
    ASSERT_TRUE(shots);
    EXPECT_EQ(shots->render, "gles");
    EXPECT_EQ(shots->screenshots, "shots");
    EXPECT_EQ(shots->screenshotEvery, 10);
}

// Nothing names a folder for the client: a run needs both given, and says which it lacks.
TEST(VandrelOptions, BothFoldersMustBeGiven) {
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: parsed
    };
    const Case cases[] = {
        {{},
         "no folder to run: give --package DIR (the application package, DIR/assets/data/...) and "
         "--persistent DIR (the writable data folder, made when missing)"},
        {{"--package", "k", "--frames", "1"}, "no folder to run: give --persistent DIR"},
        {{"--persistent", "p"}, "no folder to run: give --package DIR"},
        {{"--persistent", "p", "--package", "k"}, ""},
        {{"--help"}, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        // Starts from plain Options, so no folder comes in through the defaults. "--help" still
        // parses, although it names neither folder.
        const auto parsed = app::ParseOptions(c.args, app::Options{}, error);
        EXPECT_EQ(parsed.has_value(), c.error.empty()) << testing::PrintToString(c.args);
        if (!parsed) {
            // rfind with position 0 matches only at the start of the message, so more text may
            // follow the expected part.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        }
    }
}

// Runs vandrel with arguments; returns its exit status and standard output (and error).
int RunVandrel(const std::string& args, std::string& output, const std::string& environment = "") {
    // The environment goes in front as NAME=value, which the shell applies to this one command.
    // The arguments are pasted in unquoted, so the shell splits a value that holds blanks.
    const res::testing::Outcome run =
        res::testing::Shell(environment + (environment.empty() ? "" : " ") + VANDREL_EXE + " " + args);
    // Appends rather than replaces, so a caller that reuses its string clears it first, or a
    // search could match text from the run before.
    output += run.out;
    return run.status;
}

TEST(VandrelRun, RunsTheStartSceneForTheGivenFramesAndReportsBadUse) {
    fs::path dir = fs::temp_directory_path() / ("vandrel_" + std::to_string(::getpid()));
    // The process id keeps test processes running at the same time apart. Ids are reused, though,
    // so a folder left by an earlier process is removed before the copy.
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
    // The status is not looked at: the check is on the folder alone, whether or not start-up gets
    // through with nothing in it.
    RunVandrel(
        "--persistent " + (dir / "fresh").string() + " --package " VANDREL_DEMO_DIR "/package --frames 1",
        out);
    EXPECT_TRUE(fs::is_directory(dir / "fresh")) << out;

    out.clear();
    EXPECT_EQ(RunVandrel("--bogus", out), 2);
    EXPECT_NE(out.find("usage: vandrel"), std::string::npos);
    out.clear();
    EXPECT_EQ(RunVandrel("--frames 1", out), 2);
    EXPECT_NE(out.find("vandrel: no folder to run: give --package DIR"), std::string::npos) << out;
    EXPECT_NE(out.find("usage: vandrel --package DIR --persistent DIR"), std::string::npos) << out;
    out.clear();
    // This command line is well formed and fails only once the package folder is looked for, hence
    // status 1 and not 2.
    EXPECT_EQ(RunVandrel("--package " + (dir / "missing").string() + " --persistent " +
                             (dir / "fresh").string() + " --frames 1",
                         out),
              1);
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
    // Each search begins where the last line was found, which enforces the order. A missing line
    // leaves the position alone, so the lines after it are still checked and reported.
    for (const char* line : expected) {
        size_t found = out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(out.find("[Error]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[Exception]"), std::string::npos) << out;
    fs::remove_all(dir);
}

// Every Nth frame's screen lands in the folder, named by its frame number; without a usable EGL
// display the run stops at once with a message naming what is missing.
TEST(VandrelRun, GlesWritesScreenshotsOrSaysWhatIsMissing) {
    fs::path dir = fs::temp_directory_path() / ("vandrel_gles_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(VANDREL_DEMO_DIR) / "persistent", dir / "persistent", fs::copy_options::recursive);
    std::string base = "--persistent " + (dir / "persistent").string() +
                       " --package " VANDREL_DEMO_DIR "/package --fps 1000 --render gles";
    std::string out;
    EXPECT_EQ(
        RunVandrel(base + " --frames 6 --screenshot " + (dir / "shots").string() + " --screenshot-every 3",
                   out),
        0)
        << out;
    std::vector<std::string> shots;
    for (const auto& entry : fs::directory_iterator(dir / "shots"))
        shots.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no particular order. The zero-padded numbers make
    // name order the same as frame order.
    std::sort(shots.begin(), shots.end());
    // Frames count from 1 here: six frames with every third one kept give 3 and 6, and the first
    // frame is not saved.
    EXPECT_EQ(shots, (std::vector<std::string>{"frame_000003.png", "frame_000006.png"}));
    // The demo's camera: its background colour above the ground's horizon, the ground below.
    auto shot = engine::gles::ReadPng((dir / "shots" / "frame_000006.png").string());
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    // Row 0 is the top of the picture, so row 20 in the middle column falls on the background and
    // row 700 on the ground.
    const std::uint8_t* sky = shot.at(640, 20);
    // The tolerance leaves room for rounding: 0.1 * 255 is 25.5, so a red value from 24 to 27
    // passes.
    EXPECT_NEAR(sky[0], 0.1 * 255, 2);
    EXPECT_NEAR(sky[1], 0.12 * 255, 2);
    EXPECT_NEAR(sky[2], 0.16 * 255, 2);
    const std::uint8_t* ground = shot.at(640, 700);
    EXPECT_GT(ground[1], ground[0]) << "the ground's checker is green";

    out.clear();
    // The variable points the EGL loader at a vendor file that does not exist, so the failure can
    // be provoked even on a machine with a working display.
    EXPECT_EQ(RunVandrel(base + " --frames 1", out, "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json"), 1)
        << out;
    EXPECT_NE(out.find("vandrel: --render gles: no usable EGL display"), std::string::npos) << out;
    fs::remove_all(dir);
}

std::size_t Occurrences(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    // The search resumes one character past each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST(VandrelRun, StartStateProcInitEntersTheStartUpStateOnce) {
    fs::path dir = fs::temp_directory_path() / ("vandrel_procinit_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(VANDREL_DEMO_DIR) / "persistent", dir / "persistent", fs::copy_options::recursive);
    std::string out;
    EXPECT_EQ(RunVandrel("--persistent " + (dir / "persistent").string() +
                             " --package " VANDREL_DEMO_DIR
                             "/package --frames 30 --fps 1000 --start-state ProcInit",
                         out),
              0)
        << out;
    // Exact counts are used because a plain search would also pass if the state were entered twice
    // and the modules' lines were printed again.
    EXPECT_EQ(Occurrences(out, "HotFix.Main: registered HotFix.Greet"), 1u) << out;
    EXPECT_EQ(Occurrences(out, "Main: hot-fix module greets the demo"), 1u) << out;
    // Without the option, it is the loading module's Restart that leads to ProcInit. Starting
    // there directly must leave that step out.
    EXPECT_EQ(Occurrences(out, "Loading.Restart"), 0u) << out;
    EXPECT_EQ(out.find("[Exception]"), std::string::npos) << out;
    fs::remove_all(dir);
}

}  // namespace
