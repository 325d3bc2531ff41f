#include "core/containers/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using core::Heap;
using core::MaxHeapComparator;
using core::MinHeapComparator;

// An item that orders itself through CompareTo, as code loaded at run time writes them.
struct Job {
    int priority;
    int CompareTo(const Job& other) const { return priority - other.priority; }
    bool operator==(const Job&) const = default;
};

template <class H>
std::vector<int> Drain(H& heap) {
    std::vector<int> out;
    while (!heap.IsEmpty()) {
        const int before = heap.size();
        out.push_back(heap.pop());
        EXPECT_EQ(heap.size(), before - 1);
    }
    return out;
}

TEST(HeapTest, ComparerHeapsPopInComparerOrderAcrossGrowth) {
    std::vector<int> input;
    for (int i = 0; i < 40; ++i) input.push_back((i * 37) % 53 - 20);  // distinct, shuffled, some negative
    input.push_back(input[3]);                                         // one duplicate

    Heap<int, MinHeapComparator> min;
    Heap<int, MaxHeapComparator> max;
    EXPECT_EQ(min.SlotCount(), 16);
    for (int v : input) {
        min.Push(v);
        max.Push(v);
    }
    EXPECT_EQ(min.SlotCount(), 64);  // 16 -> 32 -> 64, every item kept
    EXPECT_EQ(min.size(), static_cast<int>(input.size()));

    std::vector<int> ascending = input;
    std::sort(ascending.begin(), ascending.end());
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(min.peak(), ascending.front());
    EXPECT_EQ(Drain(min), ascending);
    EXPECT_EQ(Drain(max), descending);

    // Clear of a comparer heap keeps the grown slot array.
    min.Push(1);
    min.Clear();
    EXPECT_TRUE(min.IsEmpty());
    EXPECT_EQ(min.SlotCount(), 64);
}

TEST(HeapTest, SmallPushPopOrders) {
    Heap<int, MaxHeapComparator> max;
    Heap<int, MinHeapComparator> min;
    for (int v : {5, 1, 3}) {
        max.Push(v);
        min.Push(v);
    }
    EXPECT_EQ(Drain(max), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(Drain(min), (std::vector<int>{1, 3, 5}));
}

TEST(HeapTest, ComparableHeapGrowsFromItsCapacityAndClearShrinksBack) {
    for (int capacity : {0, 1, 3}) {
        SCOPED_TRACE(capacity);
        Heap<Job> heap(capacity);
        for (int p : {9, 4, 7, 1, 8, 2, 6, 3, 5}) heap.Push(Job{p});
        EXPECT_EQ(heap.size(), 9);
        EXPECT_GE(heap.SlotCount(), 9);
        std::vector<int> popped;
        while (!heap.IsEmpty()) popped.push_back(heap.pop().priority);
        EXPECT_EQ(popped, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        heap.Push(Job{1});
        heap.Clear();
        EXPECT_TRUE(heap.IsEmpty());
        EXPECT_EQ(heap.SlotCount(), capacity);
    }
    EXPECT_THROW(Heap<Job>(-1), std::invalid_argument);
}

// The last item must rise when it refills an inner slot below a larger parent.
TEST(HeapTest, RemoveAtInnerSlotRestoresOrder) {
    Heap<int> heap(8);
    for (int v : {12, 17, 24, 19, 23, 7, 13}) heap.Push(v);
    // Slots are now 7,17,12,19,23,24,13; slot 3 holds 19 and the last item 13 must rise above 17.
    ASSERT_EQ(heap[3], 19);
    heap.RemoveAt(3);
    std::vector<int> popped;
    while (!heap.IsEmpty()) popped.push_back(heap.pop());
    EXPECT_EQ(popped, (std::vector<int>{7, 12, 13, 17, 23, 24}));
}

TEST(HeapTest, RemoveKeepsOrderForEverySlot) {
    const std::vector<int> input{12, 17, 24, 19, 23, 7, 13, 30, 1, 15};
    for (int slot = 0; slot < static_cast<int>(input.size()); ++slot) {
        SCOPED_TRACE(slot);
        Heap<int> heap(4);
        for (int v : input) heap.Push(v);
        const int removed = heap[slot];
        heap.Remove(removed);
        std::vector<int> expected = input;
        expected.erase(std::find(expected.begin(), expected.end(), removed));
        std::sort(expected.begin(), expected.end());
        std::vector<int> popped;
        while (!heap.IsEmpty()) popped.push_back(heap.pop());
        EXPECT_EQ(popped, expected);
    }
}

TEST(HeapTest, OutsideIndicesAreIgnoredOrRefused) {
    Heap<int> heap(4);
    for (int v : {3, 1, 2}) heap.Push(v);
    heap.RemoveAt(-1);
    heap.RemoveAt(heap.size());
    heap.Remove(42);
    EXPECT_EQ(heap.size(), 3);
    heap.pop();  // slot 2 now holds a stale item past the held ones, and it can still be read
    EXPECT_EQ(heap.size(), 2);
    EXPECT_EQ(heap[0], 2);
    EXPECT_EQ(heap[1], 3);
    EXPECT_EQ(heap[2], 2);  // the last item, moved to the top by pop
    EXPECT_NO_THROW(heap[3]);  // a slot never filled, still inside the slot array of 4
    EXPECT_THROW(heap[4], std::out_of_range);
    EXPECT_THROW(heap[-1], std::out_of_range);

    Heap<int> empty(0);
    EXPECT_THROW(empty.peak(), std::out_of_range);
    EXPECT_THROW(empty.pop(), std::out_of_range);
    Heap<int, MinHeapComparator> emptyMin;
    EXPECT_THROW(emptyMin.pop(), std::out_of_range);
}

TEST(HeapTest, IndexHelpers) {
    EXPECT_EQ(Heap<int>::left(0), 1);
    EXPECT_EQ(Heap<int>::left(3), 7);
    EXPECT_EQ(Heap<int>::parent(0), -1);
    EXPECT_EQ(Heap<int>::parent(1), 0);
    EXPECT_EQ(Heap<int>::parent(2), 0);
    EXPECT_EQ(Heap<int>::parent(6), 2);
}

}  // namespace
