// Parallel jobs: a parallel-for over index ranges, run on the engine's job workers and scheduled and
// completed by the main thread.
//
//   struct Scale {
//       NativeArray<float> values;
//       void Execute(int index) const { values[index] *= 2; }
//   };
//   JobHandle h = ScheduleParallelFor(Scale{values}, values.Length(), 64);
//   ...
//   h.Complete();  // values may be read again
//
// The job is copied at scheduling; its Execute(i) runs once for every i below the length, in batches of
// the given size, on the workers (and on the main thread while it completes the handle); a job that
// also has ExecuteRange(begin, end) gets each batch through that instead. Each index
// should touch only its own elements. The workers are oneTBB's; the work itself is handed out through
// the engine's own counters, so everything a job reads or writes is ordered by them. The copy of the job
// is let go of when the handle is completed.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace engine {

namespace detail {

// One scheduled job: its batches, the counters that hand them out and count them done, and the first
// exception that left it. The dispatcher (job_handle.cpp) owns the protocol.
struct JobState {
    using Run = void (*)(JobState&, int begin, int end);
    JobState(Run run, int length, int batchSize);
    virtual ~JobState() = default;
    JobState(const JobState&) = delete;
    JobState& operator=(const JobState&) = delete;
    // Lets go of the copy of the job once every batch has run.
    virtual void Release() = 0;

    // Beside the owners' reference count: drainers touch these only when a batch throws.
    std::atomic<bool> failed{false};  // set by the one thread that stores error
    std::exception_ptr error;         // the first exception that left the job; read once finished
    bool reported = false;            // main thread only
    std::thread::id scheduler;        // the (main) thread that scheduled the job

    // What drainers read and write, on cache lines of their own.
    char separator[64];
    const Run run;
    const int length;
    const int batchSize;
    const int batches;
    int claim = 1;                      // batches a claim takes at first; set before posting
    std::atomic<std::int64_t> next{0};  // the next batch to claim
    std::atomic<int> finished{0};       // batches that have run
    std::atomic<bool> waiting{false};   // the completer sleeps on finished

    bool Done() const { return finished.load(std::memory_order_acquire) == batches; }
};

template <class Job>
struct JobOf final : JobState {
    JobOf(const Job& j, int length, int batchSize) : JobState(&RunRange, length, batchSize), job(j) {}
    void Release() override { job.reset(); }
    static void RunRange(JobState& state, int begin, int end) {
        auto& self = *static_cast<JobOf&>(state).job;
        if constexpr (requires { self.ExecuteRange(begin, end); })
            self.ExecuteRange(begin, end);
        else
            for (int i = begin; i < end; ++i) self.Execute(i);
    }
    std::optional<Job> job;
};

// Throws unless called on the main thread with a length of at least 0.
void CheckSchedule(int length);
// Hands the job's batches to the workers.
void Post(const std::shared_ptr<JobState>& state);

}  // namespace detail

class JobHandle {
  public:
    // An empty handle, complete already.
    JobHandle() = default;

    // Waits until every index has run, running unclaimed batches on the calling (main) thread meanwhile.
    // An exception that left Execute is reported to the log here, once; the other batches still ran.
    void Complete();
    // Whether every index has run (Complete is still needed before the job's arrays are touched).
    bool IsCompleted() const;

  private:
    template <class Job>
    friend JobHandle ScheduleParallelFor(const Job& job, int arrayLength, int innerloopBatchCount);
    explicit JobHandle(std::shared_ptr<detail::JobState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::JobState> state_;
};

// Schedules job.Execute(i) for i in 0..arrayLength-1 in batches of innerloopBatchCount (at least 1).
// Main thread only; a length of 0 gives a completed handle.
template <class Job>
JobHandle ScheduleParallelFor(const Job& job, int arrayLength, int innerloopBatchCount) {
    detail::CheckSchedule(arrayLength);
    if (arrayLength == 0) return JobHandle();
    auto state = std::make_shared<detail::JobOf<Job>>(job, arrayLength, innerloopBatchCount);
    detail::Post(state);
    return JobHandle(std::move(state));
}

}  // namespace engine
