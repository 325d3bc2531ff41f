/*
 * Checks that the thread pool runs all that is queued, outlives a task that throws, and knows when
 * it is idle. Tasks report back through atomics, and a failure comes back as a log message that
 * this thread has to fetch. Each wait has a time limit, so lost work fails a test instead of
 * hanging it.
 */
#include "engine/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/log.h"

namespace {

using namespace std::chrono_literals;

TEST(ThreadPoolThreaded, RunsEveryTaskAndSurvivesAFailingOne) {
    engine::Logger::Reset();
    engine::Logger::SetMainThread();
    std::string logged;
    engine::Logger::AddCallback(
        [&](const std::string& m, const std::string&, engine::LogType) { logged += m; });

    std::atomic<int> ran{0};
    // Queued ahead of the counting tasks, so a worker lost to the exception could show in their
    // number.
    engine::ThreadPool::QueueUserWorkItem([] { throw std::runtime_error("task broke"); });
    for (int i = 0; i < 50; ++i) engine::ThreadPool::QueueUserWorkItem([&] { ++ran; });
    auto until = std::chrono::steady_clock::now() + 20s;
    while (ran.load() < 50 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(ran.load(), 50);

    until = std::chrono::steady_clock::now() + 20s;
    // The message is logged on a pool thread and reaches the callback through DeliverQueued, so
    // the loop has to keep pumping as well as waiting.
    while (logged.find("task broke") == std::string::npos && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
        engine::Logger::DeliverQueued();
    }
    EXPECT_NE(logged.find("task broke"), std::string::npos);
    engine::Logger::Reset();
}

// Idle means nothing queued and nothing running, a task that a running task queues included.
TEST(ThreadPoolThreaded, WaitIdleWaitsForQueuedAndRunningTasks) {
    std::atomic<bool> release{false}, second{false};
    engine::ThreadPool::QueueUserWorkItem([&] {
        while (!release) std::this_thread::sleep_for(1ms);
        engine::ThreadPool::QueueUserWorkItem([&] {
            // Keeps this task running after the one that queued it has ended. A WaitIdle that
            // counted only the first task would return while second is still false.
            std::this_thread::sleep_for(20ms);
            second = true;
        });
    });
    // The first task spins until release is set, so the wait must run out after 50 ms and say so.
    EXPECT_FALSE(engine::ThreadPool::WaitIdle(50ms)) << "a task is still running";
    release = true;
    EXPECT_TRUE(engine::ThreadPool::WaitIdle(20s));
    EXPECT_TRUE(second.load()) << "the task it queued ran too";
}

}  // namespace
