/*
 * Drives ULog from a logged message to the log file, the on-screen list and the Lua class. A
 * handler registered with the engine's logger turns messages into pending entries, and a sink
 * later writes those entries to its file. The first fixture calls the sink's methods by hand with
 * chosen times, while the second attaches the sink to a game object and lets the player's frames
 * call it. The entries, lines, switch and date format belong to the class and not to one sink, so
 * both fixtures reset them before and after each test.
 */
#include "core/u_log.h"

#include "binding/lua_state.h"
#include "core/socket_error.h"
#include "core/u_log_lua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/gui.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/screen.h"

namespace {

namespace fs = std::filesystem;
using core::ULog;
using engine::LogType;

// The UTF-8 byte order mark, expected once at the start of a file however many writes follow.
const std::string kBom = "\xEF\xBB\xBF";

// Reads in binary so that the mark and the line ends are compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Holds the sink as a plain member, outside any game object, so nothing is written, drawn or
// scrolled until a test calls the method for it.
class ULogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        ULog::ResetClassState();
        // A fixed stamp lets the tests compare whole entries whatever the time of the run.
        ULog::SetDateTimeFormat([](auto) { return std::string("1/2/2027 3:04:05 AM"); });
        engine::GuiPass::Reset();
        engine::Input::ClearTouches();
        // The process id and test name keep runs and tests that overlap out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("ulog_test_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        sink.outpath = (dir / ULog::kFileName).string();
        // The id is kept so that a test can remove the handler and see only what ULog queues by
        // itself.
        handler = engine::Logger::AddCallback(ULog::HandleLog);
    }
    void TearDown() override {
        // Some tests add callbacks that hold references to their own locals, so these must be gone
        // before anything logs again.
        engine::Logger::Reset();
        ULog::ResetClassState();
        engine::Input::ClearTouches();
        fs::remove_all(dir);
    }
    fs::path dir;
    ULog sink;
    int handler = 0;
};

TEST_F(ULogTest, EntriesAreFormattedAndWrittenBehindOneByteOrderMark) {
    struct Case {
        LogType type;
        std::string message;
        std::string stack;
        std::vector<std::string> entries;
    };
    // A stack that is not empty becomes an entry of its own, without a stamp. An empty message
    // adds no stamped line, so the trace alone gives one entry and the last case gives none.
    const std::vector<Case> cases = {
        {LogType::Log, "hello", "", {"1/2/2027 3:04:05 AM   Log : hello"}},
        {LogType::Warning, "careful", "", {"1/2/2027 3:04:05 AM   Warning : careful"}},
        {LogType::Assert, "a", "", {"1/2/2027 3:04:05 AM   Assert : a"}},
        {LogType::Error, "bad", "at f()\nat g()", {"1/2/2027 3:04:05 AM   Error : bad", "at f()\nat g()"}},
        {LogType::Exception, "", "only trace", {"only trace"}},
        {LogType::Log, "", "", {}},
    };
    // Grows across the cases, because each write appends to the same file and only the first one
    // puts the mark in front.
    std::string expected = kBom;
    for (const auto& c : cases) {
        engine::Logger::Write(c.type, c.message, c.stack);
        EXPECT_EQ(ULog::PendingEntries(), c.entries) << c.message;
        for (const auto& e : c.entries) expected += e + "\n";
        sink.WritePendingEntries();
        EXPECT_TRUE(ULog::PendingEntries().empty());
    }
    EXPECT_EQ(ReadFile(sink.outpath), expected);
}

TEST_F(ULogTest, DefaultStampIsTheLocalesShortDateAndLongTimeOfTheClock) {
    const char* oldTz = std::getenv("TZ");
    // Copied because the setenv below may invalidate the text that getenv returned; afterwards
    // oldTz only tells whether TZ was set at all.
    std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // A null format brings back the default one in place of the fixture's fixed stamp.
    ULog::SetDateTimeFormat(nullptr);
    // 2027-01-02 03:04:05 UTC
    ULog::SetClock([] { return std::chrono::system_clock::from_time_t(1798859045); });
    engine::Debug::Log("m");
    EXPECT_EQ(ULog::PendingEntries(), std::vector<std::string>{"01/02/27 03:04:05   Log : m"});  // C locale
    if (oldTz)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(ULogTest, OnlySocketErrorsGoStraightToTheFile) {
    std::vector<std::string> seen;
    engine::Logger::AddCallback([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Exception) seen.push_back(m);
    });
    core::SocketError socketError(std::make_error_code(std::errc::connection_refused), "connect");
    ULog::LogException(&socketError, "at Connect()");
    std::string text = socketError.what();
    EXPECT_EQ(seen, std::vector<std::string>{text});
    // Through the handler (message line and trace), then directly (the shorter socket form).
    EXPECT_EQ(ULog::PendingEntries(),
              (std::vector<std::string>{"1/2/2027 3:04:05 AM   Exception : " + text, "at Connect()",
                                        "1/2/2027 3:04:05 AM : " + text, "at Connect()"}));

    // With the handler gone, a new pending entry could only come from LogException itself. The
    // count therefore stays at 4 through the three other exceptions and the null one.
    engine::Logger::RemoveCallback(handler);
    std::runtime_error plain("not a socket");
    ULog::LogException(&plain);
    // A file-system error is a system error too, but not a socket error.
    std::filesystem::filesystem_error files("cannot open", std::make_error_code(std::errc::permission_denied));
    ULog::LogException(&files, "at Open()");
    std::system_error threads(std::make_error_code(std::errc::resource_unavailable_try_again));
    ULog::LogException(&threads);
    ULog::LogException(nullptr);
    // The test's own callback is still registered, so it sees the socket error, the three other
    // exceptions and the null call: 1 + 3 + 1 = 5.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(ULog::PendingEntries().size(), 4u);
}

TEST_F(ULogTest, OnScreenListKeepsErrorsLogsAndExceptionsInPairs) {
    engine::Debug::LogWarning("w");
    engine::Logger::Write(LogType::Assert, "a");
    // Warnings and asserts go to the file but not to the screen.
    EXPECT_TRUE(ULog::Lines().empty());

    engine::Debug::LogError("e");
    // A message takes two places, its text and its stack, and the stack's place is filled with an
    // empty string when there is none. Code that reads the list in pairs relies on this.
    EXPECT_EQ(ULog::Lines(), (std::vector<std::string>{"e", ""}));

    for (int i = 0; i < 30; ++i)
        engine::Logger::Write(LogType::Error, "m" + std::to_string(i), "s" + std::to_string(i));
    // 31 errors make 62 strings, and the oldest are dropped first. What stays runs from m17 to
    // s29, which is 13 pairs or 26 strings, so the cut falls between pairs.
    auto lines = ULog::Lines();
    ASSERT_EQ(lines.size(), ULog::kMaxLines);
    EXPECT_EQ(lines.front(), "m17");
    EXPECT_EQ(lines[1], "s17");
    EXPECT_EQ(lines.back(), "s29");

    // The parts are joined with a comma and a space into one last line, with no stack line after
    // it, and the cap still holds.
    ULog::ShowLog({"a", "b", "c"});
    EXPECT_EQ(ULog::Lines().back(), "a, b, c");
    EXPECT_EQ(ULog::Lines().size(), ULog::kMaxLines);
}

TEST_F(ULogTest, FailedWriteKeepsEntriesAndReportsOnceUntilItSucceeds) {
    std::string good = sink.outpath;
    // Opening a file for writing does not create its parent folder, so this path fails until the
    // folder exists.
    sink.outpath = (dir / "missing" / ULog::kFileName).string();
    engine::Debug::Log("one");
    engine::Debug::Log("two");
    EXPECT_THROW(sink.WritePendingEntries(), std::runtime_error);
    EXPECT_NO_THROW(sink.WritePendingEntries());  // reported already
    EXPECT_EQ(ULog::PendingEntries().size(), 2u);

    sink.outpath = good;
    sink.WritePendingEntries();
    // Both entries appear once and in order behind a single mark, so the two failed attempts
    // neither lost nor repeated anything.
    EXPECT_EQ(ReadFile(good), kBom + "1/2/2027 3:04:05 AM   Log : one\n1/2/2027 3:04:05 AM   Log : two\n");
    EXPECT_TRUE(ULog::PendingEntries().empty());

    // After a success, the next failure is reported again.
    sink.outpath = (dir / "missing" / ULog::kFileName).string();
    engine::Debug::Log("three");
    EXPECT_THROW(sink.WritePendingEntries(), std::runtime_error);
}

TEST_F(ULogTest, PendingEntriesAreCappedWhileTheFileCannotBeWritten) {
    std::string good = sink.outpath;
    sink.outpath = dir.string();  // a folder cannot be opened for appending
    // The messages are numbered from 0, so five too many push out 0 to 4 and leave 5 at the front.
    for (std::size_t i = 0; i < ULog::kMaxPending + 5; ++i) engine::Debug::Log(std::to_string(i));
    EXPECT_THROW(sink.WritePendingEntries(), std::runtime_error);
    auto pending = ULog::PendingEntries();
    ASSERT_EQ(pending.size(), ULog::kMaxPending);
    EXPECT_EQ(pending.front(), "1/2/2027 3:04:05 AM   Log : 5");

    sink.outpath = good;
    sink.WritePendingEntries();
    std::string text = ReadFile(good);
    auto firstLine = text.substr(0, text.find('\n'));
    // The first write that succeeds puts the count of dropped entries ahead of those that were
    // kept, so the gap shows in the file at the place where it happened.
    EXPECT_EQ(
        firstLine,
        kBom + "1/2/2027 3:04:05 AM : 5 log entries were dropped while the log file could not be written");
    EXPECT_NE(text.find("Log : 5\n"), std::string::npos);
    EXPECT_EQ(text.find("Log : 4\n"), std::string::npos);
}

TEST_F(ULogTest, SwitchedOffTheSinkQueuesWritesAndDrawsNothing) {
    std::vector<std::string> seen;
    engine::Logger::AddCallback(
        [&](const std::string& m, const std::string&, LogType) { seen.push_back(m); });
    // The switch is static and would carry over into later tests without the reset in TearDown.
    ULog::IsDebug = false;
    ULog::Log("a");
    ULog::LogError("b");
    ULog::LogWarning("c");
    core::SocketError socketError(std::make_error_code(std::errc::timed_out));
    ULog::LogException(&socketError);
    ULog::ShowLog({"x"});
    engine::Debug::LogError("direct");
    // While off, the ULog calls do not even reach the logger. The direct call does, and the
    // handler then ignores it.
    EXPECT_EQ(seen, std::vector<std::string>{"direct"});
    EXPECT_TRUE(ULog::PendingEntries().empty());
    EXPECT_TRUE(ULog::Lines().empty());

    sink.WritePendingEntries();
    EXPECT_FALSE(fs::exists(sink.outpath));
    engine::GuiPass::Begin();
    sink.Draw(1080);
    // Not even the Show button is drawn, unlike when the button itself has hidden the list.
    EXPECT_TRUE(engine::GuiPass::Records().empty());
}

TEST_F(ULogTest, ShowButtonTogglesTheList) {
    engine::Logger::Write(LogType::Error, "e", "trace");
    // Runs one GUI pass. The press is set up before the pass begins, so that Draw finds it when it
    // reaches the button.
    auto pass = [&](bool press) {
        if (press) engine::GuiPass::Press("Show");
        engine::GuiPass::Begin();
        sink.Draw(1080);
        engine::GuiPass::End();
    };
    pass(false);
    auto views = engine::GuiPass::Records(engine::GuiCall::BeginScrollView);
    ASSERT_EQ(views.size(), 1u);
    // The height of 1080 is the one passed to Draw.
    EXPECT_EQ(views[0].rect, (engine::GuiRect{0, 0, 800, 1080}));
    EXPECT_EQ(views[0].view, (engine::GuiRect{0, 0, 790, 2000}));
    auto labels = engine::GuiPass::Records(engine::GuiCall::Label);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].content.text, "e");
    EXPECT_EQ(labels[1].content.text, "trace");
    EXPECT_EQ(labels[0].style.fontSize, 25);
    EXPECT_TRUE(labels[0].style.wordWrap);
    EXPECT_EQ(labels[0].style.fixedWidth, 800);
    EXPECT_TRUE(engine::GuiPass::HasButton("Show"));

    pass(true);  // the press hides the list from the next pass on
    EXPECT_FALSE(sink.isOutputScreen);
    pass(false);
    EXPECT_TRUE(engine::GuiPass::Records(engine::GuiCall::Label).empty());
    // The button must be drawn while the list is hidden, or the list could not be brought back.
    EXPECT_TRUE(engine::GuiPass::HasButton("Show"));
    pass(true);
    EXPECT_TRUE(sink.isOutputScreen);
}

engine::Touch Moved(float dy) {
    engine::Touch t;
    t.phase = engine::TouchPhase::Moved;
    t.deltaPosition = {0, dy};
    t.deltaTime = 0.02f;
    return t;
}

// Carries no movement of its own: the release speed comes from the last move the sink saw, divided
// by this deltaTime.
engine::Touch Ended(float deltaTime) {
    engine::Touch t;
    t.phase = engine::TouchPhase::Ended;
    t.deltaTime = deltaTime;
    return t;
}

TEST_F(ULogTest, FlingSlowsLinearlyToAStopHalfASecondAfterRelease) {
    const float dt = 0.1f;
    engine::Input::SimulateTouches({Moved(20)});
    sink.ScrollByTouch(1.0f, dt);
    EXPECT_FLOAT_EQ(sink.scrollPosition.y, 100);
    engine::Input::SimulateTouches({Ended(0.03f)});
    sink.ScrollByTouch(1.0f, dt);
    EXPECT_EQ(sink.scrollVelocity, 333);  // 20 * 0.5 / 0.03 = 333.33, truncated
    EXPECT_FLOAT_EQ(sink.timeTouchPhaseEnded, 1.0f);

    engine::Input::ClearTouches();
    float y = sink.scrollPosition.y;
    // The times start at 1.1 because the release was at 1.0, and they run past 1.5 to cover the
    // stop as well as the slowing.
    for (float now : {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f}) {
        float before = sink.scrollPosition.y;
        sink.ScrollByTouch(now, dt);
        // The share of the decay that has passed. At 1.1 it is 0.2, so the step is 0.1 * 333 * 0.8
        // = 26.64; from 1.5 on it is held at 1 and the step is 0.
        float t = std::min(1.0f, (now - 1.0f) / 0.5f);
        EXPECT_NEAR(sink.scrollPosition.y - before, dt * 333 * (1 - t), 1e-3) << now;
    }
    EXPECT_GT(sink.scrollPosition.y, y);
    EXPECT_EQ(sink.scrollVelocity, 333);  // kept, its term is 0 now

    // A release after a short move keeps the speed but restarts its decay.
    engine::Input::SimulateTouches({Moved(3)});
    sink.ScrollByTouch(2.0f, dt);
    engine::Input::SimulateTouches({Ended(0.03f)});
    sink.ScrollByTouch(2.0f, dt);
    EXPECT_EQ(sink.scrollVelocity, 333);
    EXPECT_FLOAT_EQ(sink.timeTouchPhaseEnded, 2.0f);
}

TEST_F(ULogTest, ReleaseSpeedIsFiniteWhateverTheTouchTime) {
    struct Case {
        float lastMove;
        float touchDeltaTime;
        float expected;
    };
    // The speed is the move * 0.5 / the touch time. 1e9 with 1e-9 gives 5e17, far outside int,
    // while -12 with 0.5 gives -12 exactly. The literal 2147483647.0f itself rounds to 2147483648,
    // the nearest float.
    const std::vector<Case> cases = {
        {20, 0.0f, 50},  // no elapsed time: the earlier speed stays
        {20, -1.0f, 50},
        {1e9f, 1e-9f, 2147483647.0f},  // clamped to the int range
        {-1e9f, 1e-9f, -2147483648.0f},
        {-12, 0.5f, -12},
    };
    for (const auto& c : cases) {
        // Gives each case the same earlier speed, which the cases with no usable touch time must
        // leave in place.
        sink.scrollVelocity = 50;
        engine::Input::SimulateTouches({Moved(c.lastMove)});
        sink.ScrollByTouch(0, 0.1f);
        engine::Input::SimulateTouches({Ended(c.touchDeltaTime)});
        sink.ScrollByTouch(0, 0.1f);
        EXPECT_EQ(sink.scrollVelocity, c.expected) << c.lastMove << " " << c.touchDeltaTime;
    }
}

TEST_F(ULogTest, ThreadedSocketErrorsAndTheMainThreadShareTheListsSafely) {
    core::SocketError socketError(std::make_error_code(std::errc::connection_reset));
    std::vector<std::jthread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) ULog::LogException(&socketError);
        });
    // Writes while the workers are still adding entries, so that queueing and writing overlap.
    for (int i = 0; i < 200; ++i) {
        engine::Debug::Log("main");
        sink.WritePendingEntries();
    }
    // Destroying a jthread joins it, so after this line no worker can add anything more.
    workers.clear();
    // Messages logged on the workers wait in the logger until they are delivered here. This has to
    // come after the join and before the last write, or some would miss the file.
    engine::Logger::DeliverQueued();
    sink.WritePendingEntries();
    EXPECT_TRUE(ULog::PendingEntries().empty());
    std::string text = ReadFile(sink.outpath);
    // The sum is 200 + 1600 = 1800 lines. It relies on no entry being dropped, so a kMaxPending
    // low enough to be reached here could break it.
    std::size_t lines = std::count(text.begin(), text.end(), '\n');
    // 200 main-thread lines, and per worker call one direct line plus one delivered message line.
    EXPECT_EQ(lines, 200u + 4u * 200u * 2u);
}

}  // namespace

// The sink as the start scene carries it, driven frame by frame over a hand-set clock.
class ULogFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Application::Reset();
        engine::Screen::Reset();
        engine::Screen::SetResolution(800, 1000);
        ULog::ResetClassState();
        ULog::SetDateTimeFormat([](auto) { return std::string("D T"); });
        engine::GuiPass::Reset();
        engine::Input::ClearTouches();
        dir = fs::temp_directory_path() / ("ulog_frame_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Set before a sink is added, because the sink takes the folder for its file from this
        // path.
        engine::Application::SetPersistentDataPath(dir.string());
        clock = std::make_shared<engine::ManualClock>();
        player = std::make_unique<engine::Player>(clock);
    }
    void TearDown() override {
        // The player goes first, while the logger, screen and folder it ran on are still in place.
        player.reset();
        engine::Logger::Reset();
        engine::Application::Reset();
        engine::Screen::Reset();
        engine::Input::ClearTouches();
        ULog::ResetClassState();
        fs::remove_all(dir);
    }
    // The pointer is borrowed and must not be deleted by the test. The tests run one Frame after
    // this call before they log anything they expect in the file.
    ULog* AddSink() { return engine::GameObject::Create("Log")->AddComponent<ULog>(); }
    // The clock moves before the step, so the frame sees these seconds as the time since the last
    // one.
    void Frame(double seconds = 0.1) {
        clock->Advance(seconds);
        player->Step();
    }
    fs::path dir;
    std::shared_ptr<engine::ManualClock> clock;
    std::unique_ptr<engine::Player> player;
};

TEST_F(ULogFrameTest, FirstFrameReplacesTheOldFileAndLaterFramesAppend) {
    const fs::path file = dir / ULog::kFileName;
    // The temporary stream closes at once, leaving a finished file from an earlier run for the
    // sink to find.
    std::ofstream(file) << "last run\n";
    engine::Debug::Log("before the sink");  // not captured: the handler is not registered yet
    AddSink();
    Frame();
    EXPECT_EQ(ULog::PendingEntries(), std::vector<std::string>{});
    // The first frame deletes the old file, and with nothing pending no new one is made yet.
    EXPECT_FALSE(fs::exists(file));
    engine::Debug::Log("one");
    engine::Debug::LogWarning("two");
    EXPECT_EQ(ULog::PendingEntries().size(), 2u);
    Frame();
    EXPECT_EQ(ReadFile(file), kBom + "D T   Log : one\nD T   Warning : two\n");
    EXPECT_EQ(ULog::Lines(), (std::vector<std::string>{"one", ""}));
}

TEST_F(ULogFrameTest, AFailedWriteIsReportedByTheEngineOnceAndRetried) {
    AddSink();
    Frame();
    fs::remove_all(dir);  // the folder goes away: the file cannot be opened
    engine::Debug::Log("kept");
    Frame();
    Frame();
    // The first frame's write throws out of Update, and the engine logs that as an exception,
    // which the handler queues behind the kept entry. The second frame fails silently, or there
    // would be a third entry.
    auto pending = ULog::PendingEntries();
    // The entry, and the engine's one report of the failure, with where it left in the same entry.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], "D T   Log : kept");
    EXPECT_NE(pending[1].find("Exception : ULog: cannot write the log file"), std::string::npos);
    EXPECT_TRUE(pending[1].ends_with(" (in Update)")) << pending[1];
    // The path has not changed, so the next frame's retry succeeds as soon as the folder is back.
    fs::create_directories(dir);
    Frame();
    EXPECT_TRUE(ULog::PendingEntries().empty());
    EXPECT_NE(ReadFile(dir / ULog::kFileName).find("D T   Log : kept\n"), std::string::npos);
}

// A run that ends (quit, a signal, the frame limit) ends the sink with it; nothing pending is lost,
// messages queued by other threads included.
TEST_F(ULogFrameTest, TheEndOfTheRunWritesEveryPendingEntry) {
    AddSink();
    Frame();
    engine::Debug::Log("last frame");
    // Joined at once, so the warning is already queued in the logger when the run ends.
    std::thread([] { engine::Debug::LogWarning("from a job"); }).join();
    // No frame runs after the two messages, so the shutdown itself has to deliver the queued one
    // and write both.
    player->Shutdown();
    EXPECT_TRUE(ULog::PendingEntries().empty());
    EXPECT_EQ(ReadFile(dir / ULog::kFileName), kBom + "D T   Log : last frame\nD T   Warning : from a job\n");
}

TEST_F(ULogFrameTest, FlingRunsOnTheFrameClockAndShowIsPressedFromTheGui) {
    ULog* sink = AddSink();
    Frame();
    engine::Input::SimulateTouches({Moved(20)});
    Frame();
    EXPECT_FLOAT_EQ(sink->scrollPosition.y, 100);
    engine::Input::SimulateTouches({Ended(0.25f)});
    Frame();
    EXPECT_EQ(sink->scrollVelocity, 40);  // 20 * 0.5 / 0.25
    engine::Input::ClearTouches();
    // Half of the 0.5 s decay has passed, so the speed is 40 * 0.5 = 20 and the step is 5.
    // Reaching 105 from 100 also shows that the release frame added nothing.
    Frame(0.25);  // halfway through the decay: 0.25 s * 20 px/s
    EXPECT_NEAR(sink->scrollPosition.y, 105, 1e-3);
    // The decay ends with this frame, so neither it nor the next one moves the list.
    Frame(0.25);
    Frame(0.25);
    EXPECT_NEAR(sink->scrollPosition.y, 105, 1e-3);

    EXPECT_TRUE(engine::GuiPass::HasButton("Show"));
    engine::GuiPass::Press("Show");
    Frame();
    EXPECT_FALSE(sink->isOutputScreen);
    // The press takes effect during the previous frame's GUI pass, so a further pass is needed to
    // see the list gone.
    Frame();
    EXPECT_TRUE(engine::GuiPass::Records(engine::GuiCall::BeginScrollView).empty());
    EXPECT_TRUE(engine::GuiPass::HasButton("Show"));
}

TEST_F(ULogTest, ScriptsLogShowAndSwitchThroughTheClass) {
    std::vector<std::pair<LogType, std::string>> seen;
    engine::Logger::AddCallback(
        [&](const std::string& m, const std::string&, LogType t) { seen.emplace_back(t, m); });
    binding::LuaState lua;
    core::RegisterULogWrappers(lua.L());
    // Level 0 makes Lua's error leave out the source position, so the text is exactly boom. The
    // calls after the switch is set to false must leave no trace.
    lua.DoString(R"(
        assert(ULog.IsDebug == true)
        ULog.Log('plain')
        ULog.LogError('bad')
        ULog.LogWarning('careful')
        local ok, err = pcall(error, 'boom', 0)
        ULog.LogException(err, 'at script')
        ULog.LogException(nil)
        ULog.ShowLog('a', 2, true)
        ULog.IsDebug = false
        assert(ULog.IsDebug == false)
        ULog.Log('quiet')
        ULog.ShowLog('hidden')
    )",
                 "ulog");
    // ShowLog is missing here because its text goes only to the on-screen list and not through the
    // logger.
    EXPECT_EQ(seen, (std::vector<std::pair<LogType, std::string>>{{LogType::Log, "plain"},
                                                                  {LogType::Error, "bad"},
                                                                  {LogType::Warning, "careful"},
                                                                  {LogType::Exception, "boom"},
                                                                  {LogType::Exception, "null exception"}}));
    EXPECT_EQ(ULog::Lines().back(), "a, 2, true");
    // A script's error is not a socket error: only the handler's entries reach the file's list.
    for (const auto& entry : ULog::PendingEntries()) EXPECT_EQ(entry.find("AM : boom"), std::string::npos) << entry;
    // The script's assignment reaches the C++ static itself, not a copy kept on the Lua side.
    EXPECT_FALSE(ULog::IsDebug);
}
