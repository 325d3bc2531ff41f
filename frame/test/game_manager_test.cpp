#include "frame/game_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/screen.h"
#include "engine/time.h"
#include "frame/proc_init.h"
#include "frame/test/frame_fixture.h"
#include "frame/test/lua_host_fixture.h"

namespace {

using Trace = std::vector<std::string>;

// A state that records its operations, named by its label.
class Recorded : public frame::Proc {
  public:
    Recorded(std::string label, Trace* trace, std::optional<std::string> scene = std::nullopt)
        : label_(std::move(label)), trace_(trace), scene_(std::move(scene)) {}
    std::string type() const override { return label_; }
    void process() override { trace_->push_back(label_ + ".process"); }
    void fixedUpdate() override { trace_->push_back(label_ + ".fixedUpdate"); }
    void onBegin() override { trace_->push_back(label_ + ".onBegin"); }
    void onEnd() override { trace_->push_back(label_ + ".onEnd"); }
    std::optional<std::string> loadSceneName() override { return scene_; }

  private:
    std::string label_;
    Trace* trace_;
    std::optional<std::string> scene_;
};

class GameManagerTest : public frametest::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        core::AppFacade::Instance()->AddManager<frame::GameManager>(core::ManagerName::Game);
        game = core::AppFacade::Instance()->gameManager();
        game->ctrl().SetSceneLoader(
            [this](const std::string& path) { trace.push_back("load '" + path + "'"); });
    }
    // Runs a frame and notes its number, so the trace shows where each call fell.
    void Tick() {
        Frame(0.0);
        trace.push_back("frame " + std::to_string(engine::Time::frameCount()));
    }
    frame::GameManager* game = nullptr;
    Trace trace;
};

TEST_F(GameManagerTest, ASwitchEndsAtOnceAndBeginsTwoFramesLater) {
    game->ChangeState(std::make_shared<Recorded>("A", &trace));
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(game->CurrentStateName(), "A");
    trace.clear();
    auto sw = game->ChangeState(std::make_shared<Recorded>("B", &trace, "town"));
    EXPECT_EQ(trace, (Trace{"A.onEnd", "load 'town'"}));
    EXPECT_EQ(game->CurrentState(), nullptr);
    EXPECT_EQ(game->CurrentStateName(), "");
    Tick();
    EXPECT_FALSE(sw.IsDone());
    Tick();
    EXPECT_TRUE(sw.IsDone());
    Tick();
    EXPECT_EQ(trace,
              (Trace{"A.onEnd", "load 'town'", "frame 4", "B.onBegin", "frame 5", "B.process", "frame 6"}))
        << "no process in the two frames between";
    EXPECT_EQ(game->CurrentStateName(), "B");
    trace.clear();
    engine::Time::SetFixedDeltaTime(0.02);
    Frame(0.03);
    EXPECT_EQ(trace, (Trace{"B.fixedUpdate", "B.process"}));
}

TEST_F(GameManagerTest, TheStateSceneIsLoadedOnlyWhenNamed) {
    struct Case {
        std::optional<std::string> scene;
        Trace loads;
    };
    for (const Case& c :
         {Case{std::nullopt, {}}, Case{"", {"load ''"}}, Case{"Scenes/Town", {"load 'Scenes/Town'"}}}) {
        trace.clear();
        game->ChangeState(std::make_shared<Recorded>("S", &trace, c.scene));
        Trace loads;
        for (auto& t : trace)
            if (t.rfind("load", 0) == 0) loads.push_back(t);
        EXPECT_EQ(loads, c.loads);
        Frame();
        Frame();
    }
}

TEST_F(GameManagerTest, OverlappingSwitchesEndEveryBegunStateOnce) {
    game->ChangeState(std::make_shared<Recorded>("A", &trace));
    Frame(0.0);
    game->ChangeState(std::make_shared<Recorded>("B", &trace));
    Frame(0.0);  // A begins, while B's switch is still pending
    Frame(0.0);  // A runs a frame, then B's switch ends it before B begins
    Frame(0.0);
    EXPECT_EQ(trace, (Trace{"A.onBegin", "A.process", "A.onEnd", "B.onBegin", "B.process"}));
    EXPECT_EQ(game->CurrentStateName(), "B");
}

TEST_F(GameManagerTest, OnEndSeesItsStateCurrentAndTheStateIsClearedAfterEvenWhenItFails) {
    // onEnd notes the current state's name, then fails or not.
    struct Ending : Recorded {
        Ending(Trace* trace, frame::GameManager* game, bool fails)
            : Recorded("E", trace), trace_(trace), game_(game), fails_(fails) {}
        void onEnd() override {
            trace_->push_back("onEnd sees '" + game_->CurrentStateName() + "'");
            if (fails_) throw std::runtime_error("onEnd failed");
        }
        Trace* trace_;
        frame::GameManager* game_;
        bool fails_;
    };
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing onEnd" : "onEnd");
        game->ChangeState(std::make_shared<Ending>(&trace, game, fails));
        Frame(0.0);
        Frame(0.0);
        ASSERT_EQ(game->CurrentStateName(), "E");
        trace.clear();
        game->ChangeState(std::make_shared<Recorded>("B", &trace));  // a failure ends the switch, logged
        EXPECT_EQ(trace, (Trace{"onEnd sees 'E'"}));
        EXPECT_EQ(game->CurrentState(), nullptr);
        EXPECT_EQ(game->CurrentStateName(), "");
        Frame(0.0);
        Frame(0.0);
        Frame(0.0);
        EXPECT_EQ(game->CurrentStateName(), fails ? "" : "B");
        if (fails) {
            EXPECT_EQ(Messages(engine::LogType::Exception), (std::vector<std::string>{"onEnd failed (in routine)"}));
        }
        if (!fails) game->ChangeState(std::make_shared<Recorded>("idle", &trace));  // ends B for the next case
        Frame(0.0);
        Frame(0.0);
    }
}

TEST_F(GameManagerTest, ASwitchToNoStateIsRefusedBeforeAnythingChanges) {
    game->ChangeState(std::make_shared<Recorded>("A", &trace));
    Frame(0.0);
    Frame(0.0);
    trace.clear();
    EXPECT_THROW(game->ChangeState(nullptr), std::invalid_argument);
    Frame(0.0);
    EXPECT_EQ(trace, (Trace{"A.process"}));
}

TEST_F(GameManagerTest, AFailingBeginLeavesThatStateCurrent) {
    struct Failing : Recorded {
        using Recorded::Recorded;
        void onBegin() override { throw std::runtime_error("\"Main\" is not a function"); }
    };
    game->ChangeState(std::make_shared<Failing>("F", &trace));
    Frame(0.0);
    Frame(0.0);
    EXPECT_EQ(game->CurrentStateName(), "F");
    EXPECT_EQ(Messages(engine::LogType::Exception),
              (std::vector<std::string>{"\"Main\" is not a function (in routine)"}));
    Frame(0.0);
    EXPECT_EQ(trace, (Trace{"F.process"}));
}

TEST_F(GameManagerTest, StartUpStatesAreNamedByTheirClass) {
    EXPECT_EQ(frame::ProcInit().type(), "ProcInit");
    EXPECT_EQ(frame::ProcInitBattleTest().type(), "ProcInitBattleTest");
    EXPECT_EQ(frame::ProcInit().loadSceneName(), std::nullopt);
    EXPECT_EQ(engine::Screen::sleepTimeout(), engine::SleepTimeout::NeverSleep);
}

TEST_F(GameManagerTest, QuittingWithoutALuaStateOnlySetsTheFlag) {
    player->Shutdown();
    EXPECT_TRUE(core::AppFacade::isShuttingDown);
    EXPECT_TRUE(Messages(engine::LogType::Exception).empty());
}

// With the real Lua host: the notifications reach the scripts' globals only while a state exists.
class GameManagerLuaTest : public frame::testing::LuaHostTest {};

TEST_F(GameManagerLuaTest, NotificationsReachTheScriptsOnlyWhileALuaStateExists) {
    core::AppFacade::Instance()->AddManager<frame::GameManager>(core::ManagerName::Game);
    engine::SceneManager::RegisterScene({"town", {}});
    engine::DontDestroyOnLoad(engine::GameObject::Find("GameManager"));
    player->SetFocus(false);  // no state yet: nothing to call
    lua->InitStart();
    lua->lua()->DoString(
        "function CSCall_OnApplicationFocus(f) print('focus ' .. tostring(f)) end\n"
        "function CSCall_OnApplicationPause(p) print('pause ' .. tostring(p)) end\n"
        "function CSCall_OnApplicationQuit() print('quit') end\n"
        "function OnLevelWasLoaded(name) print('loaded ' .. name); error('script failed') end\n",
        "hooks");
    engine::SceneManager::LoadScene("town");
    Frame();
    player->SetFocus(true);
    player->SetPause(true);
    core::AppFacade::isShuttingDown = false;
    player->Shutdown();
    EXPECT_TRUE(core::AppFacade::isShuttingDown);
    std::vector<std::string> printed;
    for (auto& m : Messages(engine::LogType::Log))
        if (m == "quit" || m.rfind("focus", 0) == 0 || m.rfind("pause", 0) == 0 || m.rfind("loaded", 0) == 0)
            printed.push_back(m);
    EXPECT_EQ(printed, (std::vector<std::string>{"loaded town", "focus true", "pause true", "quit"}));
    EXPECT_EQ(Messages(engine::LogType::Exception).size(), 1u) << "the failing script call is logged";
}

}  // namespace
