// A first-in-first-out queue on one array used as a ring: it doubles when full and never shrinks, so
// a queue that items flow through steadily allocates nothing once it has grown to its working size
// (a std::deque allocates and frees a block every few hundred bytes of flow). Not thread-safe.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace core {

template <class T>
class RingQueue {
  public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }

    void push_back(T item) {
        if (size_ == slots_.size()) Grow();
        slots_[(head_ + size_) % slots_.size()] = std::move(item);
        ++size_;
    }
    T& front() { return slots_[head_]; }
    const T& front() const { return slots_[head_]; }
    // The i-th item from the front.
    T& operator[](std::size_t i) { return slots_[(head_ + i) % slots_.size()]; }
    // Drops the front item; its slot is left holding a moved-from or default value.
    void pop_front() {
        slots_[head_] = T{};
        head_ = (head_ + 1) % slots_.size();
        --size_;
    }
    // Removes and returns the front item. The queue must not be empty.
    T take_front() {
        T item = std::move(slots_[head_]);
        pop_front();
        return item;
    }
    void clear() {
        while (!empty()) pop_front();
        head_ = 0;
    }

  private:
    void Grow() {
        std::vector<T> grown(slots_.empty() ? 8 : slots_.size() * 2);
        for (std::size_t i = 0; i < size_; ++i) grown[i] = std::move(slots_[(head_ + i) % slots_.size()]);
        slots_ = std::move(grown);
        head_ = 0;
    }

    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

}  // namespace core
