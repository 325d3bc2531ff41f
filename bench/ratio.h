// A path beside its baseline in one run: each iteration runs the measured body a batch of times, then
// the baseline as many times, each batch timed on its own, and the benchmark reports both per-item
// figures, their ratio and the aim the ratio is held to (none for a ratio given kNoAim, which is printed
// for reference), and with against (what the baseline does) the label "against <baseline>". A batch
// lasts about 50 µs, so reading the clock costs nothing next to what it times, however small one call
// is. `make bench` gathers every ratio, aim and baseline into its closing table.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace bench {

// The aim of a ratio printed for reference only.
inline constexpr double kNoAim = 0;

template <class Measured, class Baseline>
void RunRatio(benchmark::State& state, double aim, double itemsPerIteration, Measured&& measured,
              Baseline&& baseline, const char* against = nullptr) {
    using Clock = std::chrono::steady_clock;
    using Ns = std::chrono::duration<double, std::nano>;
    // One call of each, untimed, to warm caches; then the batch from the slower of one timed call each.
    measured();
    baseline();
    auto t0 = Clock::now();
    measured();
    auto t1 = Clock::now();
    baseline();
    auto t2 = Clock::now();
    const double once = std::max(Ns(t1 - t0).count(), Ns(t2 - t1).count());
    const long batch = std::clamp(static_cast<long>(50'000.0 / std::max(once, 1.0)), 1L, 100'000L);

    Clock::duration a{}, b{};
    for (auto _ : state) {
        t0 = Clock::now();
        for (long i = 0; i < batch; ++i) measured();
        t1 = Clock::now();
        for (long i = 0; i < batch; ++i) baseline();
        t2 = Clock::now();
        a += t1 - t0;
        b += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(batch) * itemsPerIteration;
    const double measuredNs = Ns(a).count() / n;
    const double baselineNs = Ns(b).count() / n;
    state.counters["ns"] = measuredNs;
    state.counters["baseline_ns"] = baselineNs;
    state.counters["ratio"] = baselineNs > 0 ? measuredNs / baselineNs : 0;
    if (aim != kNoAim) state.counters["aim"] = aim;
    if (against) state.SetLabel(std::string("against ") + against);
}

}  // namespace bench
