// A blocking first-in first-out queue: consumers wait for items that producers on other threads add.
//
// Close wakes every waiting consumer, so a consumer thread can always be stopped; destroying a channel
// closes it and waits until no consumer is still inside Dequeue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "core/containers/concurrent_queue.h"

namespace core {

namespace channel_detail {
template <class T>
bool IsNull(const T& item) {
    if constexpr (requires { item == nullptr; })
        return item == nullptr;
    else
        return false;
}
}  // namespace channel_detail

template <class T>
class Channel {
  public:
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    ~Channel() {
        Close();
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_waiters == 0; });
    }

    // Appends the item and wakes one consumer; a null item is dropped. After Close, items are dropped.
    void Enqueue(T item) {
        if (channel_detail::IsNull(item)) return;
        std::lock_guard lock(m_mutex);
        if (m_closed) return;
        m_queue.Enqueue(std::move(item));
        ++m_semaphore;
        m_wake.notify_one();
    }

    // Waits until an item is there and takes it. Once the channel is closed and empty it answers
    // T{} (null) without waiting.
    T Dequeue() {
        std::unique_lock lock(m_mutex);
        ++m_waiters;
        m_wake.wait(lock, [&] { return m_semaphore > 0 || m_closed; });
        --m_waiters;
        T item{};
        if (m_semaphore > 0) {
            --m_semaphore;
            item = m_queue.Dequeue();
        }
        if (m_waiters == 0 && m_closed) m_wake.notify_all();
        return item;
    }

    // Wakes every waiting consumer; the items still queued can still be taken.
    void Close() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_wake.notify_all();
    }

  private:
    ConcurrentQueue<T> m_queue;
    // The semaphore: its count equals the items enqueued and not yet taken.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int64_t m_semaphore = 0;
    int m_waiters = 0;
    bool m_closed = false;
};

}  // namespace core
