// Array binary min-heaps: one over items that order themselves, one with an external comparer.
//
// Heap<T> orders items by their own three-way comparison (a member CompareTo, else operator<=>);
// Heap<T, Comparer> asks Comparer::Compare(x, y). A negative result means x orders first, and the
// item that orders first sits in slot 0. Neither heap is stable. A heap is used by one thread at a time.
#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace core {

namespace heap_detail {

template <class T>
int CompareItems(const T& x, const T& y) {
    if constexpr (requires { x.CompareTo(y); }) {
        return static_cast<int>(x.CompareTo(y));
    } else {
        auto order = x <=> y;
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
}

[[noreturn]] inline void ThrowOutside(int32_t index, int32_t size) {
    throw std::out_of_range("heap index " + std::to_string(index) + " outside the " + std::to_string(size) +
                            " items held");
}

[[noreturn]] inline void ThrowOutsideSlots(int32_t index, int32_t slots) {
    throw std::out_of_range("heap index " + std::to_string(index) + " outside the " + std::to_string(slots) +
                            " slots");
}

}  // namespace heap_detail

// Min-heap comparer of int32: the smallest value comes out first. Never answers 0.
struct MinHeapComparator {
    int Compare(int32_t x, int32_t y) const { return x < y ? -1 : 1; }
};

// Max-heap comparer of int32: the largest value comes out first. Never answers 0.
struct MaxHeapComparator {
    int Compare(int32_t x, int32_t y) const { return x < y ? 1 : -1; }
};

// Shared slot layout: slot 0 is the top, the children of slot i are 2i+1 and 2i+2.
template <class T>
class HeapBase {
  public:
    bool IsEmpty() const { return HeapSize == 0; }
    int32_t size() const { return HeapSize; }

    // The item in slot key (0 is the top). Slots past size() may still hold items moved or removed
    // earlier and can be read; std::out_of_range only outside the slot array.
    const T& operator[](int32_t key) const {
        if (key < 0 || static_cast<size_t>(key) >= Data.size()) heap_detail::ThrowOutsideSlots(key, SlotCount());
        return Data[static_cast<size_t>(key)];
    }

    // The top item without removing it; std::out_of_range on an empty heap.
    const T& peak() const {
        if (HeapSize == 0) heap_detail::ThrowOutside(0, 0);
        return Data[0];
    }

    static int32_t left(int32_t i) { return 2 * i + 1; }
    static int32_t parent(int32_t i) { return (i - 1) >> 1; }

    // Length of the slot array (slots past size() may hold stale items).
    int32_t SlotCount() const { return static_cast<int32_t>(Data.size()); }

  protected:
    // Doubles the slot array when full; an array of length 0 grows to one slot.
    void GrowIfFull() {
        if (static_cast<size_t>(HeapSize) >= Data.size()) Data.resize(Data.empty() ? 1 : Data.size() * 2);
    }

    // Moves item up from hole while it orders strictly before the parent; returns the final slot.
    template <class Less>
    int32_t SiftUp(int32_t hole, const T& item, Less before) {
        while (hole > 0 && before(item, Data[static_cast<size_t>(parent(hole))])) {
            Data[static_cast<size_t>(hole)] = std::move(Data[static_cast<size_t>(parent(hole))]);
            hole = parent(hole);
        }
        return hole;
    }

    // Moves children up into hole while item does not order before the smaller child, among the first n
    // slots.
    template <class Less>
    int32_t SiftDown(int32_t hole, const T& item, int32_t n, Less before) {
        for (;;) {
            int32_t child = left(hole);
            if (child >= n) break;
            if (child + 1 < n &&
                before(Data[static_cast<size_t>(child + 1)], Data[static_cast<size_t>(child)]))
                ++child;
            if (before(item, Data[static_cast<size_t>(child)])) break;
            Data[static_cast<size_t>(hole)] = std::move(Data[static_cast<size_t>(child)]);
            hole = child;
        }
        return hole;
    }

    template <class Less>
    T PopWith(Less before) {
        if (HeapSize == 0) heap_detail::ThrowOutside(0, 0);
        T top = std::move(Data[0]);
        RemoveAtWith(0, before);
        return top;
    }

    template <class Less>
    void PushWith(T item, Less before) {
        GrowIfFull();
        int32_t hole = SiftUp(HeapSize, item, before);
        Data[static_cast<size_t>(hole)] = std::move(item);
        ++HeapSize;
    }

    // Removes slot index and refills it with the last item, which rises or sinks to restore order.
    template <class Less>
    void RemoveAtWith(int32_t index, Less before) {
        if (index < 0 || index >= HeapSize) return;
        const int32_t last = HeapSize - 1;
        T item = std::move(Data[static_cast<size_t>(last)]);
        --HeapSize;
        if (index == last) return;
        int32_t hole = index;
        if (hole > 0 && before(item, Data[static_cast<size_t>(parent(hole))]))
            hole = SiftUp(hole, item, before);
        else
            hole = SiftDown(hole, item, HeapSize, before);
        Data[static_cast<size_t>(hole)] = std::move(item);
    }

    int32_t HeapSize = 0;
    std::vector<T> Data;
};

// Heap over items that compare themselves; the slot array starts at the construction capacity.
template <class T, class Comparer = void>
class Heap : public HeapBase<T> {
    using Base = HeapBase<T>;

  public:
    explicit Heap(Comparer comparer = Comparer()) : comparator(std::move(comparer)) {
        this->Data.resize(DEFAULT_CAPACITY);
    }

    static constexpr int32_t DEFAULT_CAPACITY = 16;

    // Forgets the items; the slot array keeps its length.
    void Clear() { this->HeapSize = 0; }

    void Push(T item) { this->PushWith(std::move(item), Before()); }

    // Removes and returns the top item; std::out_of_range on an empty heap.
    T pop() { return this->PopWith(Before()); }

  private:
    auto Before() const {
        return [this](const T& x, const T& y) { return comparator.Compare(x, y) < 0; };
    }

    Comparer comparator;
};

template <class T>
class Heap<T, void> : public HeapBase<T> {
  public:
    // A negative capacity is refused with std::invalid_argument.
    explicit Heap(int32_t capacity) : capacity(capacity) {
        if (capacity < 0) throw std::invalid_argument("heap capacity must not be negative");
        Clear();
    }

    // Forgets the items and shrinks a grown slot array back to the construction capacity.
    void Clear() {
        this->HeapSize = 0;
        this->Data = std::vector<T>(static_cast<size_t>(capacity));
    }

    void Push(T item) { this->PushWith(std::move(item), Before()); }

    // Removes the first held item equal to item; nothing when none is held.
    void Remove(const T& item) {
        for (int32_t i = 0; i < this->HeapSize; ++i) {
            if (this->Data[static_cast<size_t>(i)] == item) {
                RemoveAt(i);
                return;
            }
        }
    }

    // Removes the item in slot index; an index outside the items is ignored.
    void RemoveAt(int32_t index) { this->RemoveAtWith(index, Before()); }

    // Removes and returns the top item; std::out_of_range on an empty heap.
    T pop() { return this->PopWith(Before()); }

  private:
    static auto Before() {
        return [](const T& x, const T& y) { return heap_detail::CompareItems(x, y) < 0; };
    }

    int32_t capacity;
};

}  // namespace core
