#include "resources/res_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "core/app_facade.h"
#include "core/event_manager.h"
#include "core/manager_name.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"

namespace res {
namespace {

// A job thread raises events without pause while the main thread runs frames.
class ResEventsThreaded : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        core::Facade::ResetRegistry();
        engine::GameObject::Create("GameManager");
        AddEventManager();
    }
    void TearDown() override {
        job = {};
        DeliverRaisedEvents();
        EngineTest::TearDown();
        core::Facade::ResetRegistry();
    }
    void AddEventManager() {
        core::AppFacade::Instance()->AddManager<core::EventManager>(core::ManagerName::Event);
        core::AppFacade::Instance()->eventManager()->RegisterEvent(
            "UNZIP_PROGRESS", [this](const std::any& p) {
                EXPECT_EQ(std::this_thread::get_id(), main);
                received.push_back(std::any_cast<int>(p));
            });
    }
    void StartRaising() {
        job = std::jthread([this](std::stop_token stop) {
            for (int i = 0; !stop.stop_requested(); ++i) {
                RaiseEvent(kUnzipProgressEvent, i);
                raised.store(i + 1);
                if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    // Runs frames until the job has raised `more` events beyond what it had raised before.
    void FramesWhileRaising(int more) {
        const int target = raised.load() + more;
        for (int i = 0; i < 5000 && raised.load() < target; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_GE(raised.load(), target);
        Frame();
    }

    const std::thread::id main = std::this_thread::get_id();
    std::vector<int> received;
    std::atomic<int> raised{0};
    std::jthread job;
};

TEST_F(ResEventsThreaded, DestroyingTheEventManagerWhileAJobRaisesEventsIsSafe) {
    EnsureEventRoute();
    StartRaising();
    FramesWhileRaising(100);
    ASSERT_FALSE(received.empty());  // handed over each frame by the relay
    for (std::size_t i = 1; i < received.size(); ++i) ASSERT_EQ(received[i], received[i - 1] + 1);

    // The manager goes at the frame's end; the job raises on, and its events find no bus.
    core::AppFacade::Instance()->RemoveManager(core::ManagerName::Event);
    Frame();
    ASSERT_EQ(core::AppFacade::Instance()->eventManager(), nullptr);
    received.clear();
    FramesWhileRaising(100);
    EXPECT_TRUE(received.empty());

    // A new manager gets what is raised from then on.
    AddEventManager();
    FramesWhileRaising(100);
    EXPECT_FALSE(received.empty());
}

TEST_F(ResEventsThreaded, ARouteToADestroyedManagerDropsTheEvents) {
    auto* own = engine::GameObject::Create("Other")->AddComponent<core::EventManager>();
    int ownCount = 0;
    own->RegisterEvent("UNZIP_PROGRESS", [&](const std::any&) { ++ownCount; });
    RouteEventsTo(own);
    EnsureEventRoute();
    StartRaising();
    FramesWhileRaising(50);
    EXPECT_GT(ownCount, 0);
    EXPECT_TRUE(received.empty());  // routed away from the application's manager

    engine::Destroy(own->gameObject());
    FramesWhileRaising(100);
    EXPECT_EQ(EventTarget(), nullptr);
    RouteEventsTo(nullptr);  // back to the application's manager
    FramesWhileRaising(50);
    EXPECT_FALSE(received.empty());
}

}  // namespace
}  // namespace res
