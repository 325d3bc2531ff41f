/*
 * Attaches the managers to the facade and checks that an event dispatched from another thread
 * reaches its handler once a frame has run.
 */
#include "frame/managers.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/event_manager.h"
#include "core/thread_manager.h"
#include "frame/main.h"
#include "frame/test/frame_fixture.h"

namespace {

class StartUpManagersThreaded : public frametest::FrameTest {};

TEST_F(StartUpManagersThreaded, StartUpAttachesTheEventBusAndTheJobManager) {
    auto& facade = *core::AppFacade::Instance();
    frame::AttachManagers(facade, frame::ManagerOrder::kMain);
    auto* jobs = facade.threadManager();
    auto* events = facade.eventManager();
    ASSERT_NE(jobs, nullptr);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(jobs->gameObject(), host);
    EXPECT_TRUE(events->IsMainThread());

    // The bus drains each frame as a component of "GameManager".
    int got = 0;
    events->RegisterEvent(1, [&](const std::any& p) { got = std::any_cast<int>(p); });
    // Joining at once means the dispatch has finished before Frame runs, so one frame is enough to
    // bring the 8 to the handler.
    std::jthread([events] { events->DispatchEvent(1, 8); }).join();
    Frame();
    EXPECT_EQ(got, 8);
}

}  // namespace
