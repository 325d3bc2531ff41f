// The log sink's cost per message: the handler (entry text and queue) and the per-entry file append,
// each beside its baseline in the same run (building the same text into a vector; one fopen, fwrite,
// fclose per entry).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/u_log.h"
#include "engine/log.h"

namespace {

const std::string kMessage = "connected to 10.0.0.1:4000 in 12 ms";

// Each caller passes its own name, so the two file benchmarks never append to each other's file.
std::string BenchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("bench_log_sink_") + name)).string();
}

void Handler(benchmark::State& state) {
    core::ULog::ResetClassState();
    // A constant date keeps clock reading and date formatting out of the handler's time and
    // matches the text the baseline builds.
    core::ULog::SetDateTimeFormat([](auto) { return std::string("1/1/2027 4:00:00 AM"); });
    core::ULog sink;
    sink.outpath = "/dev/null";
    long n = 0;
    for (auto _ : state) {
        core::ULog::HandleLog(kMessage, "", engine::LogType::Warning);
        // Drain now and then so that the cap never drops entries.
        if (++n % 1000 == 0) {
            // The drain is left out of the timing. Doing it once per 1000 messages also keeps the
            // cost of pausing and resuming rare.
            state.PauseTiming();
            sink.WritePendingEntries();
            state.ResumeTiming();
        }
    }
    core::ULog::ResetClassState();
}
BENCHMARK(Handler);

void HandlerBaseline(benchmark::State& state) {
    std::vector<std::string> queue;
    queue.reserve(1000);
    for (auto _ : state) {
        queue.push_back(std::string("1/1/2027 4:00:00 AM") + "   " + "Warning" + " : " + kMessage);
        // clear keeps the capacity reserved above, so the vector never reallocates; the loop pays
        // for building, moving and destroying the strings.
        if (queue.size() == 1000) queue.clear();
    }
}
BENCHMARK(HandlerBaseline);

void WriteEntries(benchmark::State& state) {
    core::ULog::ResetClassState();
    core::ULog::SetDateTimeFormat([](auto) { return std::string("1/1/2027 4:00:00 AM"); });
    core::ULog sink;
    sink.outpath = BenchFile("ulog.txt");
    for (auto _ : state) {
        state.PauseTiming();
        // Starting each iteration without a file keeps it at 100 entries at most, however many
        // iterations run.
        std::remove(sink.outpath.c_str());
        // The entries are queued while the timer is paused, so only WritePendingEntries is
        // measured.
        for (int i = 0; i < 100; ++i) core::ULog::HandleLog(kMessage, "", engine::LogType::Warning);
        state.ResumeTiming();
        sink.WritePendingEntries();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    std::remove(sink.outpath.c_str());
    core::ULog::ResetClassState();
}
BENCHMARK(WriteEntries);

void WriteEntriesBaseline(benchmark::State& state) {
    const std::string path = BenchFile("raw.txt");
    // Built once, newline included, so the timed loop does file work only and one fwrite carries a
    // whole entry.
    const std::string line = "1/1/2027 4:00:00 AM   Warning : " + kMessage + "\n";
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            // Append mode creates the file on the first open after the removal and adds to its end
            // on the other 99.
            std::FILE* f = std::fopen(path.c_str(), "ab");
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    }
    // An iteration writes 100 entries, as in WriteEntries, so the items rates of the two compare
    // entry for entry.
    state.SetItemsProcessed(state.iterations() * 100);
    std::remove(path.c_str());
}
BENCHMARK(WriteEntriesBaseline);

}  // namespace

BENCHMARK_MAIN();
