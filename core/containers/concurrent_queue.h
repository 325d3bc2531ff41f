// A first-in first-out queue under one lock, safe to use from any number of threads at once.
#pragma once

#include <mutex>
#include <utility>

#include "core/containers/ring_queue.h"

namespace core {

template <class T>
class ConcurrentQueue {
  public:
    // Appends the item; an empty (null) item is appended like any other.
    void Enqueue(T item) {
        std::lock_guard lock(_lockObj);
        _queue.push_back(std::move(item));
    }

    // Removes and returns the oldest item, or T{} (null) at once when the queue is empty.
    T Dequeue() {
        std::lock_guard lock(_lockObj);
        if (_queue.empty()) return T{};
        return _queue.take_front();
    }

  private:
    std::mutex _lockObj;
    RingQueue<T> _queue;  // allocates nothing once grown to the flow it carries
};

}  // namespace core
