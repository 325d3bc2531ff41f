/*
 * Checks the jobs that the manager runs on threads of their own, and the record through which a
 * caller follows each one. A job ends with a result, an error or a cancel, and the tests poll the
 * record for that. A record can be finished while its thread still runs, so tests that look at
 * what the work left behind wait until the manager no longer lists the job. Errors logged on a
 * job's thread are seen only after DeliverQueued.
 */
#include "core/thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"

namespace {

using namespace std::chrono_literals;
using core::ThreadJob;
using core::ThreadManager;

// Polls until the job has finished; fails the test instead of hanging.
bool WaitFinished(const std::shared_ptr<ThreadJob>& job, std::chrono::seconds limit = 10s) {
    // The steady clock is not moved by changes to the system time, so the limit holds.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!job->finished()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Polls until the manager no longer lists the job (its body has ended).
bool WaitLeftTable(ThreadManager& m, int32_t id) {
    auto until = std::chrono::steady_clock::now() + 10s;
    while (m.FindJob(id)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class ThreadManagerThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Logger::Reset();
        // Makes the test's thread the main one for the logger, so that messages from job threads
        // are queued and the callback is not run on those threads.
        engine::Logger::SetMainThread();
        engine::Logger::AddCallback([this](const std::string& m, const std::string&, engine::LogType t) {
            logs.push_back({m, t});
        });
    }
    // The callback holds a pointer to this fixture, so it must not stay in the logger after the
    // test.
    void TearDown() override { engine::Logger::Reset(); }
    std::vector<std::pair<std::string, engine::LogType>> logs;
};

TEST_F(ThreadManagerThreaded, IdsResultsAndWorkWithoutResult) {
    ThreadManager m;
    auto first = m.SetJob([] { return 41 + 1; });
    ASSERT_TRUE(WaitFinished(first));
    auto second = m.SetJob([](std::stop_token) { return std::string("text"); });
    auto third = m.SetJob([] {});
    ASSERT_TRUE(WaitFinished(second));
    ASSERT_TRUE(WaitFinished(third));
    EXPECT_EQ(first->JobID(), 0);
    EXPECT_EQ(second->JobID(), 1);
    EXPECT_EQ(third->JobID(), 2);
    // Reading this takes an id: 3 is handed out here, and the job on the next line gets 4.
    EXPECT_EQ(m.NextThreadJobID(), 3);
    EXPECT_EQ(m.SetJob([] {})->JobID(), 4);  // ids are never reused

    EXPECT_EQ(std::any_cast<int>(first->Current()), 42);
    EXPECT_EQ(std::any_cast<std::string>(second->Current()), "text");
    EXPECT_FALSE(third->Current().has_value());
    for (auto& j : {first, second, third}) {
        EXPECT_FALSE(j->error());
        EXPECT_FALSE(j->canceled());
        EXPECT_FALSE(j->MoveNext());
    }

    // A second result for an id no longer in the table changes nothing.
    ASSERT_TRUE(WaitLeftTable(m, 0));
    // Both calls come too late: id 0 has left the table, so the finished record keeps its 42 and
    // gets no error.
    m.OnResultCallback(0, 7);
    m.OnErrorCallback(0, std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_EQ(std::any_cast<int>(first->Current()), 42);
    EXPECT_FALSE(first->error());
}

TEST_F(ThreadManagerThreaded, FailingJobStoresTheErrorAndLogsIt) {
    ThreadManager m;
    // The return type is written out, because a body that only throws would otherwise count as
    // work without a result.
    auto job = m.SetJob([]() -> int { throw std::runtime_error("disk on fire"); });
    ASSERT_TRUE(WaitFinished(job));
    ASSERT_TRUE(job->error());
    EXPECT_FALSE(job->Current().has_value());
    EXPECT_FALSE(job->canceled());
    // The record keeps the exception itself and not just its text, so a caller can throw it again
    // with its type.
    EXPECT_THROW(std::rethrow_exception(job->error()), std::runtime_error);

    EXPECT_TRUE(logs.empty());  // logged on the job thread: queued for the main thread
    engine::Logger::DeliverQueued();
    ASSERT_EQ(logs.size(), 1u);
    // A search from the back that starts at position 0 can match only there, so this tests how the
    // message begins.
    EXPECT_EQ(logs[0].first.rfind("Job Exception: ", 0), 0u);
    EXPECT_NE(logs[0].first.find("disk on fire"), std::string::npos);
    EXPECT_EQ(logs[0].second, engine::LogType::Error);
}

TEST_F(ThreadManagerThreaded, CancelIsAStopRequestAndCountsEvenWhenTheWorkThenFails) {
    ThreadManager m;
    std::atomic<bool> started{false};
    auto stopsQuietly = m.SetJob([&](std::stop_token st) {
        started = true;
        while (!st.stop_requested()) std::this_thread::sleep_for(1ms);
        return 5;  // returned after the stop request: not a result
    });
    // Fails only after the stop request. The job then counts as cancelled: the exception is
    // neither stored nor logged.
    auto throwsOnStop = m.SetJob([](std::stop_token st) {
        while (!st.stop_requested()) std::this_thread::sleep_for(1ms);
        throw std::runtime_error("interrupted");
    });
    while (!started) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(stopsQuietly->MoveNext());

    for (auto& job : {stopsQuietly, throwsOnStop}) {
        job->Cancel();
        EXPECT_TRUE(job->finished());  // at once, before the work has stopped
        EXPECT_TRUE(job->canceled());
        // Only when the work has ended has its late 5 or its exception had the chance to reach the
        // record, so the checks below wait for that.
        ASSERT_TRUE(WaitLeftTable(m, job->JobID()));
        EXPECT_FALSE(job->Current().has_value());
        EXPECT_FALSE(job->error());
    }
    engine::Logger::DeliverQueued();
    EXPECT_TRUE(logs.empty());
}

TEST_F(ThreadManagerThreaded, DestroyingTheManagerCancelsAndWaitsForEveryJob) {
    std::atomic<int> ended{0};
    std::vector<std::shared_ptr<ThreadJob>> jobs;
    {
        // The end of this block destroys the manager while three jobs still run.
        ThreadManager m;
        for (int i = 0; i < 3; ++i)
            jobs.push_back(m.SetJob([&](std::stop_token st) {
                while (!st.stop_requested()) std::this_thread::sleep_for(1ms);
                // Without the wait in the destructor, this pause would let the count be read
                // before it reaches 3.
                std::this_thread::sleep_for(5ms);  // still running after the request
                ++ended;
            }));
        // Finished before the manager goes, so the cancel at its end does not mark this one.
        jobs.push_back(m.SetJob([] { return 1; }));
        ASSERT_TRUE(WaitFinished(jobs.back()));
    }
    EXPECT_EQ(ended.load(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(jobs[i]->canceled());
        EXPECT_TRUE(jobs[i]->finished());
    }
    EXPECT_FALSE(jobs[3]->canceled());
}

TEST(ThreadJobTest, RecordWithoutAThread) {
    ThreadJob job(9);
    EXPECT_EQ(job.JobID(), 9);
    EXPECT_TRUE(job.MoveNext());
    job.SetResult(std::string("done"));
    EXPECT_FALSE(job.MoveNext());
    EXPECT_EQ(std::any_cast<std::string>(job.Current()), "done");

    // The error is set on a record that already has a result, so that Reset below has each kind of
    // state to deal with.
    job.SetError(std::make_exception_ptr(std::logic_error("bad")));
    job.Cancel();  // no thread to stop: only the flags
    EXPECT_TRUE(job.canceled());
    // Clears the finished flag and the result, but keeps the cancel flag and the error.
    job.Reset();
    EXPECT_FALSE(job.finished());
    EXPECT_FALSE(job.Current().has_value());
    EXPECT_TRUE(job.canceled());
    EXPECT_TRUE(job.error());
    // The text joins the type of the exception and its message.
    EXPECT_EQ(core::DescribeJobError(job.error()), "std::logic_error: bad");
}

}  // namespace
