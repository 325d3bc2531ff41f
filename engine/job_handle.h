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
// the engine's own counters, so everything a job reads or writes is ordered by them.
#pragma once

#include <memory>
#include <utility>

namespace engine {

namespace detail {
struct JobState;
// Type-erased: run(job, begin, end) runs Execute for the indices begin..end-1.
std::shared_ptr<JobState> ScheduleJob(std::shared_ptr<void> job, void (*run)(void*, int, int), int length,
                                      int batchSize);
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
    auto copy = std::make_shared<Job>(job);
    auto run = [](void* j, int begin, int end) {
        auto& self = *static_cast<Job*>(j);
        if constexpr (requires { self.ExecuteRange(begin, end); })
            self.ExecuteRange(begin, end);
        else
            for (int i = begin; i < end; ++i) self.Execute(i);
    };
    return JobHandle(detail::ScheduleJob(std::move(copy), run, arrayLength, innerloopBatchCount));
}

}  // namespace engine
