// Thread-pool tasks: short pieces of work run on a few shared background threads, in queue order.
//
// The pool is process-wide, starts its workers on first use and lives until the process ends (its
// threads are background threads, as a platform thread pool's are). An exception that leaves a task
// is logged at error level and ends only that task.
#pragma once

#include <chrono>
#include <functional>

namespace engine {

class ThreadPool {
  public:
    // Queues the task and returns at once.
    static void QueueUserWorkItem(std::function<void()> task);
    // Waits until no task is queued or running, at most `timeout`; false when tasks are still there
    // then. The end of a run waits so, since a task may reach objects that go when the process ends.
    static bool WaitIdle(std::chrono::milliseconds timeout);
};

}  // namespace engine
