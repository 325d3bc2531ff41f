/*
 * Tasks pass through one deque: Queue appends and wakes a worker, and Work takes the oldest, runs
 * it outside the lock and then signals WaitIdle. The mutex guards both the deque and the count of
 * running tasks, and separate condition variables keep sleeping workers apart from callers waiting
 * for idleness.
 */
#include "engine/thread_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "engine/log.h"

namespace engine {
namespace {

class Pool {
  public:
    Pool() {
        // hardware_concurrency may return 0 when the count is unknown; the clamp then gives 2
        // workers, while 16 cores give 8.
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        for (unsigned i = 0; i < n; ++i) std::thread([this] { Work(); }).detach();
    }

    bool WaitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // An empty queue alone is not enough, since a task being run has already left it.
        return idle_.wait_for(lock, timeout, [&] { return tasks_.empty() && running_ == 0; });
    }

    void Queue(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

  private:
    void Work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return !tasks_.empty(); });
                task = std::move(tasks_.front());
                tasks_.pop_front();
                // Counted under the same lock that removes the task, so WaitIdle cannot find it
                // neither queued nor running.
                ++running_;
            }
            try {
                task();
            } catch (const std::exception& e) {
                Debug::LogError(std::string("thread-pool task failed: ") + e.what());
            } catch (...) {
                Debug::LogError("thread-pool task failed");
            }
            task = nullptr;  // what the task holds goes before it counts as done
            {
                std::lock_guard lock(mutex_);
                --running_;
            }
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    int running_ = 0;
};

// Never destroyed: workers may still run when static objects are torn down at exit.
Pool& Shared() {
    static Pool* pool = new Pool();
    return *pool;
}

}  // namespace

void ThreadPool::QueueUserWorkItem(std::function<void()> task) {
    Shared().Queue(std::move(task));
}

bool ThreadPool::WaitIdle(std::chrono::milliseconds timeout) {
    return Shared().WaitIdle(timeout);
}

}  // namespace engine
