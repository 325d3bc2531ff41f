// The byte pool's index of free chunks by length: for every length from 1 to a maximum, the free
// chunks of that length in the order they were added, and a two-level bitmap of the lengths that
// have any, so the best fit (the oldest chunk of the smallest length at least the request) is found
// with a few word scans and adding or removing a chunk touches no allocator.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace net::detail {

// A member of one length's list; the index links it in and out, its owner keeps it alive.
struct IndexLink {
    IndexLink* prevSame = nullptr;
    IndexLink* nextSame = nullptr;
    std::int32_t indexedLength = 0;  // 0 while not in the index
};

class FreeLengthIndex {
  public:
    explicit FreeLengthIndex(std::int32_t maxLength)
        : lists_(static_cast<std::size_t>(maxLength) + 1),
          words_((static_cast<std::size_t>(maxLength) + 64) / 64),
          summary_((words_.size() + 63) / 64) {}

    // Adds link under length (1 to the maximum), after the ones already there.
    void Add(IndexLink* link, std::int32_t length) {
        List& list = lists_[static_cast<std::size_t>(length)];
        link->indexedLength = length;
        link->nextSame = nullptr;
        link->prevSame = list.last;
        if (list.last)
            list.last->nextSame = link;
        else
            list.first = link, Mark(length);
        list.last = link;
        ++size_;
    }

    void Remove(IndexLink* link) {
        List& list = lists_[static_cast<std::size_t>(link->indexedLength)];
        (link->prevSame ? link->prevSame->nextSame : list.first) = link->nextSame;
        (link->nextSame ? link->nextSame->prevSame : list.last) = link->prevSame;
        if (!list.first) Unmark(link->indexedLength);
        link->prevSame = link->nextSame = nullptr;
        link->indexedLength = 0;
        --size_;
    }

    // The oldest link of the smallest length at least length, or null.
    IndexLink* BestFit(std::int32_t length) const {
        if (length < 1) length = 1;
        std::size_t word = static_cast<std::size_t>(length) / 64;
        if (word >= words_.size()) return nullptr;
        std::uint64_t bits = words_[word] & (~std::uint64_t{0} << (length % 64));
        if (!bits) {
            // The next word with any length marked, through the summary.
            std::size_t s = (word + 1) / 64;
            if (s >= summary_.size()) return nullptr;
            std::uint64_t marks = summary_[s] & (~std::uint64_t{0} << ((word + 1) % 64));
            while (!marks) {
                if (++s >= summary_.size()) return nullptr;
                marks = summary_[s];
            }
            word = s * 64 + static_cast<std::size_t>(std::countr_zero(marks));
            bits = words_[word];
        }
        return lists_[word * 64 + static_cast<std::size_t>(std::countr_zero(bits))].first;
    }

    std::size_t size() const { return size_; }

  private:
    struct List {
        IndexLink* first = nullptr;
        IndexLink* last = nullptr;
    };
    void Mark(std::int32_t length) {
        const auto word = static_cast<std::size_t>(length) / 64;
        words_[word] |= std::uint64_t{1} << (length % 64);
        summary_[word / 64] |= std::uint64_t{1} << (word % 64);
    }
    void Unmark(std::int32_t length) {
        const auto word = static_cast<std::size_t>(length) / 64;
        words_[word] &= ~(std::uint64_t{1} << (length % 64));
        if (!words_[word]) summary_[word / 64] &= ~(std::uint64_t{1} << (word % 64));
    }

    std::vector<List> lists_;
    std::vector<std::uint64_t> words_;
    std::vector<std::uint64_t> summary_;
    std::size_t size_ = 0;
};

}  // namespace net::detail
