// The cost of a small job: 5,000 one-batch jobs, each copying 4 KB of its own buffer into its own
// destination, beside the same copies made inline on the main thread.
//   OneAfterAnother: each job is scheduled and completed before the next is scheduled.
//   AllThenComplete: every job is scheduled, then every handle completed, on all cores.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/ratio.h"
#include "engine/job_handle.h"

namespace {

constexpr int kJobs = 5000;
constexpr std::size_t kBytes = 4096;

struct Buffers {
    std::vector<std::uint8_t> from = std::vector<std::uint8_t>(kJobs * kBytes);
    std::vector<std::uint8_t> to = std::vector<std::uint8_t>(kJobs * kBytes);
    Buffers() {
        for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    const std::uint8_t* From(int job) const { return from.data() + std::size_t(job) * kBytes; }
    std::uint8_t* To(int job) { return to.data() + std::size_t(job) * kBytes; }
};

struct Copy {
    const std::uint8_t* from;
    std::uint8_t* to;
    void Execute(int) const { std::memcpy(to, from, kBytes); }
};

void Inline(Buffers& b) {
    for (int i = 0; i < kJobs; ++i) std::memcpy(b.To(i), b.From(i), kBytes);
    benchmark::ClobberMemory();
}

void OneAfterAnother(benchmark::State& state) {
    static Buffers b;
    bench::RunRatio(
        state, 1.5, kJobs,
        [&] {
            for (int i = 0; i < kJobs; ++i)
                engine::ScheduleParallelFor(Copy{b.From(i), b.To(i)}, 1, 1).Complete();
            benchmark::ClobberMemory();
        },
        [&] { Inline(b); }, "the same copies made inline on the main thread");
}
BENCHMARK(OneAfterAnother)->UseRealTime();

void AllThenComplete(benchmark::State& state) {
    static Buffers b;
    std::vector<engine::JobHandle> handles(kJobs);
    bench::RunRatio(
        state, 1.5, kJobs,
        [&] {
            for (int i = 0; i < kJobs; ++i)
                handles[i] = engine::ScheduleParallelFor(Copy{b.From(i), b.To(i)}, 1, 1);
            for (auto& h : handles) h.Complete();
            benchmark::ClobberMemory();
        },
        [&] { Inline(b); }, "the same copies made inline on the main thread");
    if (std::memcmp(b.from.data(), b.to.data(), b.to.size()) != 0) state.SkipWithError("a copy went wrong");
}
BENCHMARK(AllThenComplete)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
