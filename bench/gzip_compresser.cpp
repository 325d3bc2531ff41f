// Gzip compression job (thread-pool task, result polled) beside zlib's compress2 of the same bytes.
#include "net/gzip_compresser.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <thread>
#include <vector>

namespace {

// A fixed seed and unsigned arithmetic, which wraps modulo 2^32, give the same bytes for the same
// n, so the three benchmarks compress identical input.
std::vector<uint8_t> Payload(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245 + 12345;
        // Taking the value from bit 16 up avoids the generator's low bits, which repeat after
        // short periods. The remainder 0 to 39 lands on 'A' (65) to 'h' (104).
        v[i] = static_cast<uint8_t>((x >> 16) % 40 + 'A');  // compressible, not trivial
    }
    return v;
}

void BM_CompressAsync(benchmark::State& state) {
    const auto input = Payload(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Each iteration times the whole round trip: starting the job, polling until MoveNext
        // returns false, then reading the result. Yielding between polls lets a worker have this
        // core.
        auto job = net::GZipCompresser::CompressAsync(input);
        while (job->MoveNext()) std::this_thread::yield();
        benchmark::DoNotOptimize(job->Current());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// The same compression on the calling thread: the job's cost without the hand-over to the pool.
void BM_CompressInline(benchmark::State& state) {
    const auto input = Payload(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(net::GZipCompresser::Compress(input));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_Compress2(benchmark::State& state) {
    const auto input = Payload(static_cast<size_t>(state.range(0)));
    // compressBound gives the worst-case size, so the output always fits. Allocating it once keeps
    // the allocation out of the timed loop.
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(input.size())));
    for (auto _ : state) {
        // compress2 reads len as the buffer's capacity and overwrites it with the compressed size,
        // so it must be set again before every call.
        uLongf len = static_cast<uLongf>(out.size());
        compress2(out.data(), &len, input.data(), static_cast<uLong>(input.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(len);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_CompressAsync)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_CompressInline)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_Compress2)->Arg(4 << 10)->Arg(1 << 20);

}  // namespace

BENCHMARK_MAIN();
