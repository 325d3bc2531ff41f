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

namespace {

using engine::GuiCall;
using engine::GuiPass;
using engine::LogViewer;

class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Screen::Reset();
        engine::Screen::SetResolution(800, 1000);
        GuiPass::Reset();
        player = std::make_unique<engine::Player>(std::make_shared<engine::ManualClock>());
        engine::Logger::AddCallback([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Exception) exceptions.push_back(m);
        });
        object = frame::CreateLogViewer();
        viewer = object->GetComponent<LogViewer>();
        receiver = object->GetComponent<frame::ReporterLuaInputMessageReceiver>();
        player->Step();
    }
    void TearDown() override {
        player.reset();
        engine::Logger::Reset();
        engine::Screen::Reset();
        GuiPass::Reset();
    }
    void Press(const char* label) {
        GuiPass::Press(label);
        player->Step();
    }
    std::string TextOnPage() {
        auto areas = GuiPass::Records(GuiCall::TextArea);
        return areas.size() == 1 ? areas[0].content.text : "<no text area>";
    }

    std::unique_ptr<engine::Player> player;
    engine::GameObject* object = nullptr;
    LogViewer* viewer = nullptr;
    frame::ReporterLuaInputMessageReceiver* receiver = nullptr;
    std::vector<std::string> exceptions;
};

TEST_F(ConsoleTest, ToolbarButtonFollowsSaveLogsAndOpensThePage) {
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(receiver, nullptr);
    auto buttons = GuiPass::Records(GuiCall::Button);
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
    player->Step();
    auto areas = GuiPass::Records(GuiCall::TextArea);
    ASSERT_EQ(areas.size(), 1u);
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

TEST_F(ConsoleTest, AFailedRunIsLoggedAsAnExceptionAndReturnsToTheLogs) {
    Press("Edit Lua");
    GuiPass::Type("this is not lua");
    Press("执行");
    EXPECT_EQ(viewer->currentView, LogViewer::Logs);
    EXPECT_EQ(receiver->page()->lua, "this is not lua");
    ASSERT_EQ(exceptions.size(), 1u);
}

}  // namespace
