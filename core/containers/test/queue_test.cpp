/*
 * Exercises the three queues from the inside out: the locked queue, the blocking channel and the
 * unlocked ring. The threaded tests encode order or completeness in the item values, so the checks
 * hold for whatever interleaving the scheduler picks. Items of type int start at 1 there, because
 * 0 is what an empty queue or a closed, drained channel returns.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "core/containers/channel.h"
#include "core/containers/concurrent_queue.h"
#include "core/containers/ring_queue.h"

namespace {

using namespace std::chrono_literals;
using core::Channel;
using core::ConcurrentQueue;

TEST(ConcurrentQueueTest, FifoWithNullItemsAndEmptyAnswersNull) {
    ConcurrentQueue<std::shared_ptr<int>> q;
    EXPECT_EQ(q.Dequeue(), nullptr);
    q.Enqueue(std::make_shared<int>(1));
    q.Enqueue(nullptr);
    q.Enqueue(std::make_shared<int>(2));
    EXPECT_EQ(*q.Dequeue(), 1);
    // This null is the stored item, while the one after 2 means empty; the caller cannot tell them
    // apart by value.
    EXPECT_EQ(q.Dequeue(), nullptr);
    EXPECT_EQ(*q.Dequeue(), 2);
    EXPECT_EQ(q.Dequeue(), nullptr);
}

TEST(ConcurrentQueueThreaded, ProducersKeepTheirOwnOrder) {
    ConcurrentQueue<int> q;  // 0 reads as empty, so items count from 1
    // Must stay below 100000 so that a value splits back into producer and item: 200005 gives
    // producer 2, item 5.
    constexpr int kPerProducer = 2000;
    // Declared after q, so the threads are joined before the queue is destroyed.
    std::vector<std::jthread> producers;
    for (int p = 0; p < 3; ++p)
        producers.emplace_back([&q, p] {
            for (int i = 1; i <= kPerProducer; ++i) q.Enqueue(p * 100000 + i);
        });
    std::vector<int> last(3, 0);
    int taken = 0;
    while (taken < 3 * kPerProducer) {
        int v = q.Dequeue();
        if (v == 0) {
            std::this_thread::yield();
            continue;
        }
        int p = v / 100000, i = v % 100000;
        // Producers may interleave freely, but each one's items must arrive without a gap or a
        // swap.
        ASSERT_EQ(i, last[p] + 1);
        last[p] = i;
        ++taken;
    }
}

TEST(ChannelThreaded, DequeueWaitsForAnItem) {
    auto ch = std::make_shared<Channel<std::shared_ptr<int>>>();
    auto got = std::async(std::launch::async, [ch] { return ch->Dequeue(); });
    ch->Enqueue(nullptr);  // dropped: the consumer must keep waiting
    EXPECT_EQ(got.wait_for(20ms), std::future_status::timeout);
    ch->Enqueue(std::make_shared<int>(7));
    ASSERT_EQ(got.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(*got.get(), 7);
}

TEST(ChannelThreaded, EveryItemReachesExactlyOneConsumer) {
    Channel<int> ch;
    constexpr int kItems = 3000;
    std::atomic<long> sum{0};
    std::atomic<int> count{0};
    {
        std::vector<std::jthread> consumers;
        for (int c = 0; c < 3; ++c)
            consumers.emplace_back([&] {
                // The 0 returned once the channel is closed and empty ends the loop.
                while (int v = ch.Dequeue()) {
                    sum += v;
                    ++count;
                }
            });
        for (int i = 1; i <= kItems; ++i) ch.Enqueue(i);
        while (count.load() < kItems) std::this_thread::yield();
        ch.Close();  // wakes the consumers, which then read 0 and leave
    }
    // Leaving the block joined the consumers, so the sum is final: 3000 * 3001 / 2 = 4501500. A
    // lost or repeated item would normally change it.
    EXPECT_EQ(sum.load(), static_cast<long>(kItems) * (kItems + 1) / 2);
}

TEST(ChannelThreaded, CloseWakesWaitersAndLeftItemsStayTakeable) {
    auto ch = std::make_shared<Channel<std::shared_ptr<int>>>();
    std::vector<std::future<std::shared_ptr<int>>> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.push_back(std::async(std::launch::async, [ch] { return ch->Dequeue(); }));
    EXPECT_EQ(waiting[0].wait_for(20ms), std::future_status::timeout);
    // A consumer that has not reached its wait yet also returns, because the closed flag stays
    // set.
    ch->Close();
    for (auto& w : waiting) {
        ASSERT_EQ(w.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(w.get(), nullptr);
    }

    Channel<int> other;
    other.Enqueue(5);
    other.Close();
    other.Enqueue(6);  // dropped after Close
    EXPECT_EQ(other.Dequeue(), 5);
    EXPECT_EQ(other.Dequeue(), 0);
}

}  // namespace

TEST(RingQueueTest, KeepsOrderThroughWrapAndGrowth) {
    // The move-only item type proves that growth and removal move items and never copy them.
    core::RingQueue<std::unique_ptr<int>> queue;
    int next = 0, expected = 0;
    // Push more than pop in each round, so the ring grows while its front sits past its start.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 3; ++i) queue.push_back(std::make_unique<int>(next++));
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(*queue.front(), expected);
            EXPECT_EQ(*queue.take_front(), expected++);
        }
    }
    // Each round adds 3 and removes 2, so 40 rounds leave 40 items: 120 were pushed, 80 taken, and
    // the last one is 119.
    EXPECT_EQ(queue.size(), 40u);
    EXPECT_EQ(*queue[39], next - 1);
    queue.clear();
    EXPECT_TRUE(queue.empty());
    queue.push_back(std::make_unique<int>(7));
    EXPECT_EQ(*queue.take_front(), 7);
}
