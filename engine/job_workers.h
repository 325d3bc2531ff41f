// The job system's worker threads: oneTBB's, given plain functions to run.
//
// This unit is the only one that touches oneTBB. Under ThreadSanitizer it is built uninstrumented, like
// the library itself: oneTBB recycles its task objects through synchronisation that the sanitizer cannot
// see, while everything a job reads or writes is handed over by the job system's own (instrumented)
// locks and counters, never through a task object.
#pragma once

namespace engine::detail {

// How many threads may run jobs at once.
int JobWorkerCount();
// Runs fn once on each of `count` worker tasks, without waiting.
void RunOnJobWorkers(int count, void (*fn)());

}  // namespace engine::detail
