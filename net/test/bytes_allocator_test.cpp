/*
 * Drives BytesAllocator through fixed get-and-return scripts, random traffic, repeated load peaks
 * and four concurrent threads, then checks its free chunks, array count and index. The scripted
 * cases compare exact free lists, with array addresses turned into creation-order numbers by
 * PoolView. The random and threaded ones cannot predict a layout, so CheckInvariants adds up free
 * and held ranges instead. Random sources use fixed seeds, so the single-threaded runs repeat
 * exactly. The length index behind the best-fit search is also tested alone.
 */
#include "net/bytes_allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <stdexcept>
#include <vector>

namespace net {
namespace {

// (array by creation order, offset, length)
using Free = std::tuple<int, int, int>;

// Names the pool's arrays by the order in which chunks from them were first seen.
struct PoolView {
    BytesAllocator& pool;
    std::map<const void*, int> ids;
    // emplace leaves a known array's number alone, and the size is read before the insertion, so
    // new arrays get 0, 1, 2 and so on.
    void See(const ByteChunk& c) { ids.emplace(c.array(), static_cast<int>(ids.size())); }
    std::vector<Free> FreeList() {
        std::vector<Free> out;
        // at() throws for an array no chunk was seen from, so a free chunk in an unexpected array
        // fails the test.
        for (const auto& f : pool.FreeChunks()) out.emplace_back(ids.at(f.array), f.offset, f.length);
        std::sort(out.begin(), out.end());
        return out;
    }
};

// len is ignored for 'r', and the cases write 0 there.
struct Step {
    char op;  // 'g': get len into slot; 'r': return slot
    int slot;
    int len;
};

struct MergeCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<Free> free;  // free chunks afterwards, sorted
    std::size_t arrays;
};

TEST(BytesAllocator, CarvesAndMergesByTheRules) {
    // Free entries read array, offset, length. A request of 1 opens an array of 1024 and leaves
    // 1023 bytes at offset 1; 1025 opens one of 2048 and leaves 1023 at offset 1025. 10240 fills
    // its array exactly, while 10241 is served outside the pool, so no array is counted.
    const std::vector<MergeCase> cases = {
        {"one byte from a fresh array", {{'g', 0, 1}}, {{0, 1, 1023}}, 1},
        {"exact fit leaves nothing", {{'g', 0, 1}, {'g', 1, 1023}}, {}, 1},
        {"1025 rounds up to 2048", {{'g', 0, 1025}}, {{0, 1025, 1023}}, 1},
        {"largest pooled request", {{'g', 0, 10240}}, {}, 1},
        {"above the largest is untracked", {{'g', 0, 10241}, {'r', 0, 0}}, {}, 0},
        {"halves returned low first",
         {{'g', 0, 512}, {'g', 1, 512}, {'r', 0, 0}, {'r', 1, 0}},
         {{0, 0, 1024}},
         1},
        {"halves returned high first",
         {{'g', 0, 512}, {'g', 1, 512}, {'r', 1, 0}, {'r', 0, 0}},
         {{0, 0, 1024}},
         1},
        {"middle merges both neighbours",
         {{'g', 0, 100}, {'g', 1, 200}, {'g', 2, 300}, {'r', 0, 0}, {'r', 2, 0}, {'r', 1, 0}},
         {{0, 0, 1024}},
         1},
        {"returned chunk with no free neighbour stays apart",
         {{'g', 0, 100}, {'g', 1, 200}, {'g', 2, 724}, {'r', 1, 0}},
         {{0, 100, 200}},
         1},
        {"zero bytes from an empty pool", {{'g', 0, 0}}, {}, 0},
        {"zero bytes leave the fit as it was", {{'g', 0, 24}, {'g', 1, 0}}, {{0, 24, 1000}}, 1},
        {"zero-length chunk leaves no trace",
         {{'g', 0, 24}, {'g', 1, 0}, {'g', 2, 1000}, {'r', 1, 0}, {'r', 0, 0}, {'r', 2, 0}},
         {{0, 0, 1024}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BytesAllocator pool;
        PoolView view{pool};
        std::vector<ByteChunk> slots(4);
        for (const auto& s : c.steps) {
            if (s.op == 'g') {
                slots[s.slot] = pool.Get(s.len);
                ASSERT_EQ(slots[s.slot].length(), s.len);
                view.See(slots[s.slot]);
            } else {
                slots[s.slot].Dispose();
                EXPECT_FALSE(slots[s.slot]);
            }
        }
        // Compared while the slots not yet returned are still held: the one-byte case expects 1023
        // free bytes, not 1024.
        EXPECT_EQ(view.FreeList(), c.free);
        EXPECT_EQ(pool.ArrayCount(), c.arrays);
        for (auto& s : slots) s.Dispose();
    }
}

TEST(BytesAllocator, EqualLengthFreeChunksInDifferentArraysStayFindable) {
    BytesAllocator pool;
    // Two arrays, each left with one free chunk of 24 bytes.
    ByteChunk a = pool.Get(1000);
    ByteChunk b = pool.Get(1000);
    // The first array has only 24 bytes left, so the second request for 1000 has to open another.
    ASSERT_NE(a.array(), b.array());
    ByteChunk first = pool.Get(24);
    ByteChunk second = pool.Get(24);
    EXPECT_NE(first.array(), second.array());
    EXPECT_EQ(pool.ArrayCount(), 2u);
    // Both 24-byte remainders were used up exactly, so not even one byte can be found. Had one
    // been lost from the index, the second Get(24) would have opened a third array.
    EXPECT_FALSE(pool.FindBestFitChunk(1));
}

TEST(BytesAllocator, MoveHandsOverOwnershipAndDisposesOnce) {
    BytesAllocator pool;
    ByteChunk a = pool.Get(100);
    ByteChunk b = std::move(a);
    EXPECT_FALSE(a);
    a.Dispose();  // an empty handle gives nothing back
    EXPECT_EQ(pool.FreeChunks().size(), 1u);
    // Get(50) runs before the assignment, so it is cut at offset 100 while bytes 0 to 99 are still
    // held; only then is the old chunk returned.
    b = pool.Get(50);  // assigning over a held chunk returns it first
    EXPECT_EQ(b.CompareTo(nullptr), 1);
    // The best fit is now the returned 100-byte chunk, so this one starts at offset 0. The -1
    // below therefore reflects length (50 against 60), not position.
    ByteChunk longer = pool.Get(60);
    EXPECT_EQ(b.CompareTo(&longer), -1);
    longer.Dispose();
    b.Dispose();
    // The array's address is not known beforehand and is taken from the pool itself; what is
    // tested is that one chunk of 1024 at offset 0 remains.
    EXPECT_EQ(pool.FreeChunks(),
              (std::vector<BytesAllocator::FreeChunk>{{pool.FreeChunks()[0].array, 0, 1024}}));
}

TEST(BytesAllocator, ANarrowedChunkShowsItsPartAndGivesBackItsWholeSlice) {
    BytesAllocator pool;
    ByteChunk before = pool.Get(10);
    ByteChunk chunk = pool.Get(100);
    // Each byte holds its own position, so the first visible byte tells where a narrowed view
    // starts.
    for (int i = 0; i < 100; ++i) chunk.data()[i] = static_cast<std::uint8_t>(i);
    chunk.Narrow(30, 40);
    EXPECT_EQ(chunk.offset(), 40);
    EXPECT_EQ(chunk.length(), 40);
    EXPECT_EQ(chunk.data()[0], 30);
    // Offsets count from the current view: 10 for the chunk before, plus 30, plus 5 gives 45. A
    // view can only shrink, so asking for one byte of an empty view throws.
    chunk.Narrow(5, 0);
    EXPECT_EQ(chunk.offset(), 45);
    EXPECT_EQ(chunk.length(), 0);
    EXPECT_THROW(chunk.Narrow(0, 1), std::out_of_range);
    ByteChunk moved = std::move(chunk);
    EXPECT_EQ(moved.offset(), 45);
    moved.Dispose();
    before.Dispose();
    // Everything merges into 1024 only if the moved chunk gave back its full 100 bytes from offset
    // 10, not the empty view.
    EXPECT_EQ(pool.FreeChunks(),
              (std::vector<BytesAllocator::FreeChunk>{{pool.FreeChunks()[0].array, 0, 1024}}));
}

// The free chunks and the chunks held out never overlap, every free chunk is indexed, and no byte
// of a pooled array goes missing.
void CheckInvariants(const BytesAllocator& pool, const std::vector<ByteChunk>& held) {
    // Held chunks must not be narrowed, because their visible offset and length are taken as the
    // whole slice. A failed ASSERT leaves only this function; the calling test carries on.
    std::map<const void*, std::vector<std::pair<int, int>>> ranges;
    std::int64_t bytes = 0;
    const auto free = pool.FreeChunks();
    for (const auto& f : free) ranges[f.array].emplace_back(f.offset, f.length), bytes += f.length;
    for (const auto& h : held) {
        // Oversized chunks are not part of the pooled bytes and would spoil the sum.
        if (h.length() > BytesAllocator::MAX_ALLOCATE_LEN) continue;
        ranges[h.array()].emplace_back(h.offset(), h.length());
        bytes += h.length();
    }
    for (auto& [array, list] : ranges) {
        std::sort(list.begin(), list.end());
        // After sorting by offset, comparing neighbours is enough. Touching ranges are allowed.
        for (std::size_t i = 1; i < list.size(); ++i)
            ASSERT_LE(list[i - 1].first + list[i - 1].second, list[i].first) << "overlap";
    }
    ASSERT_EQ(pool.IndexSize(), free.size());
    // With no overlaps, a matching total means no byte is lost between chunks.
    ASSERT_EQ(bytes, pool.PooledBytes());
}

TEST(BytesAllocator, RandomTrafficKeepsInvariants) {
    BytesAllocator pool;
    std::mt19937 rng(7);
    std::vector<ByteChunk> held;
    for (int i = 0; i < 4000; ++i) {
        // Gets outnumber returns about two to one, so the held set keeps growing and the pool is
        // checked under rising load.
        if (held.empty() || rng() % 3 != 0) {
            const int len =
                rng() % 20 == 0 ? 10241 + static_cast<int>(rng() % 100) : static_cast<int>(rng() % 3000);
            held.push_back(pool.Get(len));
            std::fill_n(held.back().data(), held.back().length(), static_cast<std::uint8_t>(i));
        } else {
            // Moving a random chunk to the back lets pop_back destroy it, which returns it to the
            // pool, without shifting the rest.
            std::swap(held[rng() % held.size()], held.back());
            held.pop_back();
        }
        if (i % 97 == 0) CheckInvariants(pool, held);
    }
    held.clear();
    CheckInvariants(pool, held);
}

TEST(BytesAllocator, RepeatedLoadPeaksReuseTheSameArrays) {
    BytesAllocator pool;
    std::mt19937 rng(11);
    std::size_t afterFirst = 0;
    for (int peak = 0; peak < 30; ++peak) {
        std::mt19937 sizes(3);  // the same requests every peak, returned in a new order
        std::vector<ByteChunk> held;
        for (int i = 0; i < 300; ++i) held.push_back(pool.Get(static_cast<int>(sizes() % 4000)));
        std::shuffle(held.begin(), held.end(), rng);
        held.clear();
        // Everything returned: each array is whole again, and none has left the index.
        ASSERT_EQ(pool.FreeChunks().size(), pool.ArrayCount());
        ASSERT_EQ(pool.IndexSize(), pool.ArrayCount());
        if (peak == 0) afterFirst = pool.ArrayCount();
    }
    // Placement may differ between peaks, hence the factor of 2. Without reuse, 30 peaks would
    // need about 30 times the first count.
    EXPECT_LE(pool.ArrayCount(), afterFirst * 2);
}

TEST(BytesAllocatorThreaded, ConcurrentGetAndReturn) {
    BytesAllocator pool;
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            std::mt19937 rng(t);
            std::vector<ByteChunk> held;
            for (int i = 0; i < 3000; ++i) {
                if (held.size() < 20 && rng() % 2) {
                    held.push_back(pool.Get(static_cast<int>(rng() % 2048)));
                    std::fill_n(held.back().data(), held.back().length(), static_cast<std::uint8_t>(t));
                } else if (!held.empty()) {
                    // Each thread fills its chunks with its own number, so a slice handed to two
                    // threads at once can show up as a foreign byte.
                    for (auto b : held.back().span()) ASSERT_EQ(b, t);
                    held.pop_back();
                }
            }
        });
    }
    // Destroying the jthreads joins them, and each thread's held chunks are returned before it
    // ends, so the checks below see a quiet pool.
    threads.clear();
    CheckInvariants(pool, {});
    EXPECT_EQ(pool.FreeChunks().size(), pool.ArrayCount());
}

TEST(FreeLengthIndex, BestFitAcrossWordAndSummaryBoundaries) {
    detail::FreeLengthIndex index(BytesAllocator::MAX_ALLOCATE_LEN);
    std::vector<detail::IndexLink> links(6);
    // The lengths sit on both sides of 64 and of 4096 (64 times 64), where a search must step on
    // to a later group. A request of 65, for example, has to skip ahead to 4095.
    const std::int32_t lengths[] = {63, 64, 4095, 4096, 4160, 10240};
    for (std::size_t i = 0; i < links.size(); ++i) index.Add(&links[i], lengths[i]);
    struct Case {
        std::int32_t request;
        int expected;  // index into links, -1 for none
    };
    const Case cases[] = {{0, 0},     {1, 0},    {63, 0},    {64, 1},    {65, 2},     {4095, 2},
                          {4097, 4},  {4161, 5}, {10240, 5}, {10241, -1}, {20000, -1}};
    for (const auto& c : cases) {
        const detail::IndexLink* want = c.expected < 0 ? nullptr : &links[static_cast<std::size_t>(c.expected)];
        EXPECT_EQ(index.BestFit(c.request), want) << c.request;
    }
    // Equal lengths come back oldest first; removing the last of a length unmarks it.
    detail::IndexLink later;
    index.Add(&later, 64);
    index.Remove(&links[1]);
    EXPECT_EQ(index.BestFit(64), &later);
    // No chunk of length 64 is left, so the same request now moves on to 4095.
    index.Remove(&later);
    EXPECT_EQ(index.BestFit(64), &links[2]);
    index.Remove(&links[5]);
    EXPECT_EQ(index.BestFit(4161), nullptr);
    // Seven links were added and three removed, leaving 63, 4095, 4096 and 4160.
    EXPECT_EQ(index.size(), 4u);
}

}  // namespace
}  // namespace net
