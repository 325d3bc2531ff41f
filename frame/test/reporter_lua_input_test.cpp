/*
 * Drives the in-game console's Lua page through simulated GUI input: a press or typed text is
 * queued, a player step draws the frame that consumes it, and the recorded GUI calls and the
 * viewer's current view show the result. ConsoleTest covers layout, navigation and failure without
 * a Lua manager; ConsoleLuaTest runs the typed text in a live Lua state. Errors are checked
 * through the log, where a failed run leaves an exception entry.
 */
#include "frame/reporter_lua_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/gui.h"
#include "engine/log.h"
#include "engine/log_viewer.h"
#include "engine/player.h"
#include "engine/screen.h"
#include "frame/test/frame_fixture.h"
#include "frame/test/lua_host_fixture.h"

namespace {

using engine::GuiCall;
using engine::GuiPass;
using engine::LogViewer;

// The console without a Lua manager registered.
class ConsoleTest : public frametest::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        engine::Screen::Reset();
        engine::Screen::SetResolution(800, 1000);
        GuiPass::Reset();
        object = frame::CreateLogViewer();
        viewer = object->GetComponent<LogViewer>();
        receiver = object->GetComponent<frame::ReporterLuaInputMessageReceiver>();
        player->Step();
    }
    void TearDown() override {
        FrameTest::TearDown();
        engine::Screen::Reset();
        GuiPass::Reset();
    }
    void Press(const char* label) {
        GuiPass::Press(label);
        player->Step();
    }
    // With no text area, or more than one, a marker comes back that no test expects, so the
    // comparison fails instead of indexing an empty list.
    std::string TextOnPage() {
        auto areas = GuiPass::Records(GuiCall::TextArea);
        return areas.size() == 1 ? areas[0].content.text : "<no text area>";
    }
    std::size_t Exceptions() const {
        std::size_t n = 0;
        for (const auto& l : logs) n += l.type == engine::LogType::Exception;
        return n;
    }

    engine::GameObject* object = nullptr;
    LogViewer* viewer = nullptr;
    frame::ReporterLuaInputMessageReceiver* receiver = nullptr;
};

TEST_F(ConsoleTest, ToolbarButtonFollowsSaveLogsAndOpensThePage) {
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(receiver, nullptr);
    auto buttons = GuiPass::Records(GuiCall::Button);
    // Starting at size() marks "not found": with five buttons that is 5, and 6 < 5 stops the test
    // below. A match on the last button, 4, stops it as well, as 5 < 5 is false, so save + 1 is a
    // valid index afterwards.
    std::size_t save = buttons.size();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].content.tooltip == viewer->saveLogsContent.tooltip) save = i;
    ASSERT_LT(save + 1, buttons.size());
    const auto& lua = buttons[save + 1];
    EXPECT_EQ(lua.content.tooltip, "Edit Lua");
    EXPECT_EQ(lua.content.text, "");
    EXPECT_EQ(lua.content.image, viewer->systemInfoImage);
    EXPECT_EQ(lua.width, 2 * viewer->size);
    EXPECT_EQ(lua.height, 2 * viewer->size);

    Press("Edit Lua");
    EXPECT_EQ(viewer->currentView, frame::ReporterLuaInput::LuaInput);
    // The pressed frame switches the view; this further frame draws the page with its text area
    // and buttons.
    player->Step();
    auto areas = GuiPass::Records(GuiCall::TextArea);
    ASSERT_EQ(areas.size(), 1u);
    // On the 800 by 1000 screen set in SetUp the area is 10 narrower and 110 shorter than the
    // screen, which leaves room for the buttons of height 100.
    EXPECT_EQ(areas[0].width, 790);
    EXPECT_EQ(areas[0].height, 890);
    std::vector<std::string> captions;
    for (const auto& b : GuiPass::Records(GuiCall::Button)) {
        captions.push_back(b.content.text);
        EXPECT_EQ(b.width, 100);
        EXPECT_EQ(b.height, 100);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"返回", "清除", "执行"}));
    EXPECT_NO_THROW(GuiPass::End());
}

TEST_F(ConsoleTest, BackKeepsTheTextAndClearEmptiesItOnThePage) {
    Press("Edit Lua");
    // Typing and the press that follows fall in the same frame, so the page must take the text
    // before it leaves.
    GuiPass::Type("x = 1");
    Press("返回");
    EXPECT_EQ(viewer->currentView, LogViewer::Logs);
    EXPECT_EQ(receiver->page()->lua, "x = 1");

    Press("Edit Lua");
    player->Step();
    EXPECT_EQ(TextOnPage(), "x = 1");
    Press("清除");
    EXPECT_EQ(viewer->currentView, frame::ReporterLuaInput::LuaInput);
    player->Step();
    EXPECT_EQ(TextOnPage(), "");
}

// No Lua manager is registered here, so the text cannot reach a game state; it must still be kept
// on the page.
TEST_F(ConsoleTest, AFailedRunIsLoggedAsAnExceptionAndReturnsToTheLogs) {
    Press("Edit Lua");
    GuiPass::Type("this is not lua");
    Press("执行");
    EXPECT_EQ(viewer->currentView, LogViewer::Logs);
    EXPECT_EQ(receiver->page()->lua, "this is not lua");
    EXPECT_EQ(Exceptions(), 1u);
}

}  // namespace

namespace frame::testing {
namespace {

// The console over the game's Lua state.
class ConsoleLuaTest : public LuaHostTest {
  protected:
    void SetUp() override {
        LuaHostTest::SetUp();
        engine::Screen::Reset();
        GuiPass::Reset();
        lua->InitStart();
        viewer = frame::CreateLogViewer()->GetComponent<LogViewer>();
        player->Step();
    }
    void TearDown() override {
        GuiPass::Reset();
        LuaHostTest::TearDown();
    }
    // Opens the page in one frame, then types and executes in the next. It expects the log view at
    // the start, where the "Edit Lua" button is drawn.
    void Run(const std::string& text) {
        GuiPass::Press("Edit Lua");
        player->Step();
        GuiPass::Type(text);
        GuiPass::Press("执行");
        player->Step();
    }
    std::vector<std::string> Exceptions() const {
        std::vector<std::string> out;
        for (const auto& l : logs)
            if (l.type == engine::LogType::Exception) out.push_back(l.message);
        return out;
    }
    LogViewer* viewer = nullptr;
};

TEST_F(ConsoleLuaTest, RunsTheTextInTheGameStateAndKeepsIt) {
    // The second run sees the global left by the first: nil counts as 0 and gives 1, then 1 gives
    // 2.
    Run("consoleRuns = (consoleRuns or 0) + 1");
    Run("consoleRuns = (consoleRuns or 0) + 1");
    EXPECT_EQ(lua->lua()->GetGlobal<int>("consoleRuns"), 2);
    EXPECT_EQ(viewer->currentView, LogViewer::Logs);
    EXPECT_TRUE(Exceptions().empty());
    Run("");  // an empty chunk runs and returns to the log view
    EXPECT_TRUE(Exceptions().empty());
    EXPECT_EQ(viewer->currentView, LogViewer::Logs);
}

TEST_F(ConsoleLuaTest, ErrorsAreLoggedAsExceptionsAndTheGameGoesOn) {
    // The first text compiles and fails when run; the second does not compile.
    for (const char* text : {"error('console boom')", "this is not lua"}) {
        Run(text);
        ASSERT_FALSE(Exceptions().empty()) << text;
        EXPECT_EQ(viewer->currentView, LogViewer::Logs);
        auto page = viewer->gameObject()->GetComponent<frame::ReporterLuaInputMessageReceiver>()->page();
        EXPECT_EQ(page->lua, text);
    }
    EXPECT_NE(Exceptions()[0].find("console boom"), std::string::npos);
    EXPECT_NE(Exceptions()[0].find("ReporterLuaInput"), std::string::npos);
    Run("consoleAlive = true");
    EXPECT_TRUE(lua->lua()->GlobalIsTrue("consoleAlive"));
}

}  // namespace
}  // namespace frame::testing
