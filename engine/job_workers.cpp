#include "engine/job_workers.h"

#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>

namespace engine::detail {
namespace {
tbb::task_arena& Arena() {
    // Never destroyed: a worker may still be running while the process exits.
    static tbb::task_arena* arena = new tbb::task_arena(std::max(2, tbb::info::default_concurrency()));
    return *arena;
}
}  // namespace

int JobWorkerCount() {
    return Arena().max_concurrency();
}

void RunOnJobWorkers(int count, void (*fn)()) {
    for (int i = 0; i < count; ++i) Arena().enqueue([fn] { fn(); });
}

}  // namespace engine::detail
