// A first-in first-out queue under one lock, safe to use from any number of threads at once.
#pragma once

#include <deque>
#include <mutex>
#include <utility>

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
        T item = std::move(_queue.front());
        _queue.pop_front();
        return item;
    }

  private:
    std::mutex _lockObj;
    std::deque<T> _queue;
};

}  // namespace core
