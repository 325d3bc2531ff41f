/*
 * Exercises the logger through a callback that records what reaches it. Messages logged on the
 * main thread reach the callback inside the call, those from another thread wait until
 * DeliverQueued runs, and the filter drops the ones less severe than its setting. The logger is
 * reset before and after a test because its callbacks and filter are shared state.
 */
#include "engine/log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

struct Seen {
    std::string message;
    engine::LogType type;
};

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Logger::Reset();
        engine::Logger::AddCallback([this](const std::string& m, const std::string&, engine::LogType t) {
            seen.push_back({m, t});
        });
    }
    void TearDown() override { engine::Logger::Reset(); }
    std::vector<Seen> seen;
};

TEST_F(LogTest, MainThreadMessagesArriveAtOnce) {
    engine::Debug::Log("a");
    engine::Debug::LogError("b");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, "a");
    EXPECT_EQ(seen[1].type, engine::LogType::Error);
}

TEST_F(LogTest, FilterDropsLessSevereMessages) {
    engine::Logger::SetFilter(engine::LogType::Warning);
    engine::Debug::Log("dropped");
    engine::Debug::LogWarning("kept");
    engine::Debug::LogException("kept too");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, "kept");
}

TEST_F(LogTest, ThreadedMessagesWaitForDeliveryOnTheMainThread) {
    std::thread([] { engine::Debug::Log("from worker"); }).join();
    EXPECT_TRUE(seen.empty());
    engine::Logger::DeliverQueued();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "from worker");
    // A second delivery adds nothing, so delivering a message also takes it off the queue.
    engine::Logger::DeliverQueued();
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
