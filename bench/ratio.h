// A path beside its baseline in one run: each iteration runs the measured body, then the baseline,
// each timed on its own, and the benchmark reports both per-item figures, their ratio and the aim the
// ratio is held to. `make bench` gathers every ratio and aim into its closing table.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace bench {

template <class Measured, class Baseline>
void RunRatio(benchmark::State& state, double aim, double itemsPerIteration, Measured&& measured,
              Baseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    Clock::duration a{}, b{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        measured();
        const auto t1 = Clock::now();
        baseline();
        const auto t2 = Clock::now();
        a += t1 - t0;
        b += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations()) * itemsPerIteration;
    const double measuredNs = std::chrono::duration<double, std::nano>(a).count() / n;
    const double baselineNs = std::chrono::duration<double, std::nano>(b).count() / n;
    state.counters["ns"] = measuredNs;
    state.counters["baseline_ns"] = baselineNs;
    state.counters["ratio"] = baselineNs > 0 ? measuredNs / baselineNs : 0;
    state.counters["aim"] = aim;
}

}  // namespace bench
