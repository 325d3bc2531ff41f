// The event bus and the job manager as components in a running frame loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/event_manager.h"
#include "core/thread_manager.h"
#include "engine/test/engine_fixture.h"

namespace {

using namespace std::chrono_literals;

class ManagersThreaded : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = engine::GameObject::Create("GameManager");
    }
    // Steps frames until done() or a generous limit; the work runs on other threads.
    template <class Done>
    bool FramesUntil(Done done) {
        for (int i = 0; i < 20000 && !done(); ++i) {
            Frame();
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    engine::GameObject* host = nullptr;
};

TEST_F(ManagersThreaded, EventsQueuedBeforeTheFirstFrameArriveInOrderAtIt) {
    auto* bus = host->AddComponent<core::EventManager>();
    std::vector<std::string> got;
    bus->RegisterEvent("progress",
                       [&](const std::any& p) { got.push_back(std::to_string(std::any_cast<int>(p))); });
    std::jthread([bus] {
        for (int i = 1; i <= 3; ++i) bus->DispatchEvent("progress", i);
    }).join();
    EXPECT_TRUE(got.empty());
    Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
}

// A component whose routine waits on a job and records what the job held when it went on.
class Waiter : public engine::Component {
  public:
    void Begin(std::shared_ptr<core::ThreadJob> job) { StartCoroutine(Wait(std::move(job))); }
    engine::Routine Wait(std::shared_ptr<core::ThreadJob> job) {
        co_await job;
        resumedFinished = job->finished();
        result = std::any_cast<int>(job->Current());
    }
    bool resumedFinished = false;
    int result = 0;
};

TEST_F(ManagersThreaded, ARoutineWaitsForAJobFrameByFrame) {
    auto* jobs = host->AddComponent<core::ThreadManager>();
    auto* waiter = host->AddComponent<Waiter>();
    std::atomic<bool> release{false};
    auto job = jobs->SetJob([&] {
        while (!release) std::this_thread::sleep_for(1ms);
        return 17;
    });
    waiter->Begin(job);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(waiter->result, 0);  // still waiting
    release = true;
    ASSERT_TRUE(FramesUntil([&] { return waiter->result != 0; }));
    EXPECT_TRUE(waiter->resumedFinished);
    EXPECT_EQ(waiter->result, 17);
}

TEST_F(ManagersThreaded, DestroyingTheComponentCancelsItsJobs) {
    auto* jobs = host->AddComponent<core::ThreadManager>();
    std::atomic<bool> stopped{false};
    auto job = jobs->SetJob([&](std::stop_token st) {
        while (!st.stop_requested()) std::this_thread::sleep_for(1ms);
        stopped = true;
    });
    engine::Destroy(jobs);
    Frame();  // destroyed at the frame's end, and its job threads waited for
    EXPECT_TRUE(job->canceled());
    EXPECT_TRUE(stopped.load());
}

}  // namespace
