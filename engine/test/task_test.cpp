// Tasks: how they end, where their continuations run, and the flattened error list.
#include "engine/task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/test/engine_fixture.h"

namespace {

using engine::Task;
using engine::TaskError;
using engine::TaskSource;
using engine::TaskStatus;

// The engine fixture gives Frame(), which main-thread continuations wait for, and the captured
// logs.
class TaskThreaded : public enginetest::EngineTest {};

TEST_F(TaskThreaded, EndsOnceAndReportsHowItEnded) {
    struct Case {
        const char* what;
        // Ends the task in this row's way; the checks around it are the same for every row.
        std::function<void(TaskSource<int>&)> end;
        TaskStatus status;
        std::string result;  // Result() or its failure's text
    };
    const std::vector<Case> cases = {
        {"completed", [](auto& s) { s.SetResult(7); }, TaskStatus::RanToCompletion, "7"},
        {"faulted",
         [](auto& s) {
             // One error made of a message, no error code and no inner errors.
             s.SetErrors({{"disk full", std::nullopt, {}}});
         },
         TaskStatus::Faulted, "disk full"},
        {"cancelled", [](auto& s) { s.SetCanceled(); }, TaskStatus::Canceled, "the task was cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TaskSource<int> source;
        Task<int> task = source.task();
        EXPECT_EQ(task.Status(), TaskStatus::Running);
        EXPECT_FALSE(task.IsCompleted());
        c.end(source);
        // The call must return false and also change nothing: the status and result compared below
        // are still those of the first end.
        EXPECT_FALSE(source.SetResult(1)) << "a second end is ignored";
        EXPECT_EQ(task.Status(), c.status);
        EXPECT_TRUE(task.IsCompleted());
        // Result() returns the value only for a completed task and throws for the other two, so
        // the one column holds either the number as text, "7", or the exception's message.
        try {
            EXPECT_EQ(std::to_string(task.Result()), c.result);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.result);
        }
    }
    // A default-made task belongs to no source and tests as false.
    EXPECT_FALSE(static_cast<bool>(Task<int>()));
}

TEST_F(TaskThreaded, FlattenedErrorsReplaceAggregatesByTheirInnerErrors) {
    TaskSource<> source;
    // "outer" and "mid" hold inner errors and so drop out of the flattened list. What remains is
    // a, then b from inside mid, then c: depth first, in the order given. An error without a code
    // prints as "-".
    source.SetErrors({{"outer",
                       std::nullopt,
                       {{"a", "InvalidTopicName", {}}, {"mid", std::nullopt, {{"b", std::nullopt, {}}}}}},
                      {"c", "Unknown", {}}});
    std::vector<std::string> got;
    for (const TaskError& e : source.task().FlattenedErrors())
        got.push_back(e.errorCode.value_or("-") + ":" + e.message);
    EXPECT_EQ(got, (std::vector<std::string>{"InvalidTopicName:a", "-:b", "Unknown:c"}));
}

TEST_F(TaskThreaded, ContinuationsRunWhereAsked) {
    const std::thread::id main = std::this_thread::get_id();
    TaskSource<std::string> source;
    std::vector<std::string> order;
    std::thread::id inlineThread, mainThread;
    // A promise, because the pool continuation may run later than the join below; its future both
    // waits for that and hands the id over between threads.
    std::promise<std::thread::id> poolThread;
    source.task().ContinueInline([&](const Task<std::string>& t) {
        inlineThread = std::this_thread::get_id();
        order.push_back("inline " + t.Result());
    });
    source.task().ContinueWithOnMainThread([&](const Task<std::string>& t) {
        mainThread = std::this_thread::get_id();
        order.push_back("main " + t.Result());
    });
    source.task().ContinueWith(
        [&](const Task<std::string>&) { poolThread.set_value(std::this_thread::get_id()); });

    // Stands in for a library thread that ends the task. The inline continuation runs inside
    // SetResult on this thread, and the join makes its writes to inlineThread and order visible
    // before they are read.
    std::thread sdk([&] { source.SetResult("x"); });
    sdk.join();
    EXPECT_NE(inlineThread, main);
    EXPECT_EQ(order, std::vector<std::string>{"inline x"});  // the main-thread one waits for a frame
    auto pool = poolThread.get_future().get();
    EXPECT_NE(pool, main);
    Frame();
    EXPECT_EQ(mainThread, main);
    EXPECT_EQ(order, (std::vector<std::string>{"inline x", "main x"}));

    // On an ended task: inline at once, main thread at the next frame.
    bool now = false, later = false;
    // The task has already ended, so the inline continuation runs within this call, on the calling
    // thread, while the other still waits for a frame.
    source.task().ContinueInline([&](const auto&) { now = true; });
    source.task().ContinueWithOnMainThread([&](const auto&) { later = true; });
    EXPECT_TRUE(now);
    EXPECT_FALSE(later);
    Frame();
    EXPECT_TRUE(later);
}

TEST_F(TaskThreaded, AFailingMainThreadContinuationIsLogged) {
    // The exception must be caught inside the frame and turned into a log message; if it left
    // Frame(), the test would fail there.
    engine::CompletedTask().ContinueWithOnMainThread(
        [](const auto&) { throw std::runtime_error("callback broke"); });
    Frame();
    bool logged = false;
    for (const auto& l : logs) logged |= l.message.find("callback broke") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
