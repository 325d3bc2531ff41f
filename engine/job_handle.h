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
// is let go of once every batch has run, at the latest when the handle is completed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {

// One scheduled job: its batches, the counters that hand them out and count them done, the first
// exception that left it and its copy of the job. States are pooled by the dispatcher (job_handle.cpp),
// which owns the protocol; a state is reused once its batches have all run and nothing the dispatcher
// keeps refers to it, and its generation tells handles to a former use apart.
struct alignas(64) JobState {
    using Run = void (*)(JobState&, int begin, int end);
    using Drop = void (*)(JobState&);
    // Room for a job's copy inside the state; a larger job is copied to the heap.
    static constexpr std::size_t kInlineJob = 144;

    // What claimers read and write, on the first cache line, followed by the job's copy.
    Run run = nullptr;
    int length = 0;
    int batchSize = 1;
    int batches = 0;
    int claim = 1;                      // batches a claim takes at first; set before posting
    std::atomic<std::int64_t> next{0};  // the next batch to claim
    std::atomic<int> unfinished{0};     // batches that have not run yet
    std::atomic<bool> waiting{false};   // the completer sleeps on unfinished
    std::atomic<bool> failed{false};    // set by the one thread that stores error
    void* job = nullptr;                // the copy of the job: in storage, or on the heap
    alignas(std::max_align_t) unsigned char storage[kInlineJob];

    // The main thread's bookkeeping, apart from what claimers write.
    alignas(64) std::atomic<std::uint64_t> generation{1};  // moves on when the state is reused
    std::exception_ptr error;  // the first exception that left the job (stored by its claimer)
    Drop drop = nullptr;       // destroys the copy of the job; null when there is none
    JobState* nextFree = nullptr;
    bool reported = false;  // the error went to the log
    bool retired = false;   // the dispatcher no longer lists the job

    // Reads atomics only, so a handle may ask on any thread, even while the state is being reused.
    bool Done() const { return unfinished.load(std::memory_order_acquire) == 0; }
};

template <class Job>
void RunRange(JobState& state, int begin, int end) {
    auto& self = *static_cast<Job*>(state.job);
    if constexpr (requires { self.ExecuteRange(begin, end); })
        self.ExecuteRange(begin, end);
    else
        for (int i = begin; i < end; ++i) self.Execute(i);
}

// Copies (or moves) the job into the state.
template <class Job, class From>
void Hold(JobState& state, From&& job) {
    if constexpr (sizeof(Job) <= JobState::kInlineJob && alignof(Job) <= alignof(std::max_align_t)) {
        state.job = ::new (static_cast<void*>(state.storage)) Job(std::forward<From>(job));
        state.drop = [](JobState& s) { static_cast<Job*>(s.job)->~Job(); };
    } else {
        state.job = new Job(std::forward<From>(job));
        state.drop = [](JobState& s) { delete static_cast<Job*>(s.job); };
    }
}

// Throws unless called on the main thread with a length of at least 0.
void CheckSchedule(int length);
// A state for a job of that length, from the pool (main thread only).
JobState& NewJob(JobState::Run run, int length, int batchSize);
// Gives back a state that was never posted.
void Abandon(JobState& state);
// Hands the job's batches to the workers; gives the state's generation.
std::uint64_t Post(JobState& state);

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
    friend JobHandle ScheduleParallelFor(Job&& job, int arrayLength, int innerloopBatchCount);
    JobHandle(detail::JobState& state, std::uint64_t generation) : state_(&state), generation_(generation) {}
    // A state is never freed, only reused under a new generation: a handle whose generation has gone
    // is complete.
    detail::JobState* state_ = nullptr;
    std::uint64_t generation_ = 0;
};

// Schedules job.Execute(i) for i in 0..arrayLength-1 in batches of innerloopBatchCount (at least 1).
// Main thread only; a length of 0 gives a completed handle. A job handed over as a temporary is moved.
template <class Job>
JobHandle ScheduleParallelFor(Job&& job, int arrayLength, int innerloopBatchCount) {
    using Held = std::remove_cvref_t<Job>;
    detail::CheckSchedule(arrayLength);
    if (arrayLength == 0) return JobHandle();
    detail::JobState& state = detail::NewJob(&detail::RunRange<Held>, arrayLength, innerloopBatchCount);
    try {
        detail::Hold<Held>(state, std::forward<Job>(job));
    } catch (...) {
        detail::Abandon(state);
        throw;
    }
    return JobHandle(state, detail::Post(state));
}

}  // namespace engine
