/*
 * Runs the log viewer inside a Player on a manual clock and checks it through the GUI calls it
 * records. A press made with GuiPass::Press is acted on during the next Step, so the tests press
 * first, then step, then look at the viewer.
 */
#include "engine/log_viewer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/gui.h"
#include "engine/player.h"

namespace {

using namespace engine;

class LogViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Logger::Reset();
        GuiPass::Reset();
        player = std::make_unique<Player>(std::make_shared<ManualClock>());
        // Registered before the viewer is created, so that warnings raised while its resource
        // loads are caught too.
        Logger::AddCallback([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Warning) warnings.push_back(m);
        });
        viewer = LogViewer::CreateFromResource()->GetComponent<LogViewer>();
    }
    void TearDown() override {
        player.reset();
        Logger::Reset();
        GuiPass::Reset();
    }
    std::unique_ptr<Player> player;
    // Not owned: the viewer belongs to the game object the resource created.
    LogViewer* viewer = nullptr;
    std::vector<std::string> warnings;
};

TEST_F(LogViewerTest, CollectsTheLogAndClearsIt) {
    ASSERT_NE(viewer, nullptr);
    // Client components the resource names are skipped while their types are not registered.
    EXPECT_EQ(warnings.size(), 1u);
    Debug::LogError("boom");
    player->Step();
    ASSERT_FALSE(viewer->entries().empty());
    EXPECT_EQ(viewer->entries().back().message, "boom");
    bool listed = false;
    for (const auto& l : GuiPass::Records(GuiCall::Label)) listed |= l.content.text == "Error: boom";
    EXPECT_TRUE(listed);
    GuiPass::Press("Clear");
    player->Step();
    EXPECT_TRUE(viewer->entries().empty());
}

TEST_F(LogViewerTest, PagesAreSelectedFromTheToolbarAndTheInfoViewReturns) {
    int drawn = 0;
    int view = viewer->AddPage({GUIContent{"", "icon", "Page"}, [&] { ++drawn; }});
    EXPECT_EQ(view, LogViewer::kFirstPageView);
    // The toolbar has to be drawn once before the page's button can be found.
    player->Step();
    EXPECT_TRUE(GuiPass::HasButton("Page"));
    GuiPass::Press("Page");
    player->Step();
    EXPECT_EQ(viewer->currentView, view);
    // The first step after the press switches the view; over both steps the page is drawn just
    // once.
    player->Step();
    EXPECT_EQ(drawn, 1);

    viewer->currentView = LogViewer::Info;
    GuiPass::Press("Back");
    player->Step();
    EXPECT_EQ(viewer->currentView, LogViewer::Logs);
}

}  // namespace
