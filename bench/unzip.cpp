// Unpacking a 50 MB package of 2,000 files with the client's unpacker, beside Info-ZIP's unzip of the
// same archive into another folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/temp_folder.h"
#include "resources/lua_unzip_helper.h"
#include "resources/test/zip_builder.h"

namespace fs = std::filesystem;

namespace {

// The archive and both unpackers' output folders sit under this one folder, so they are removed
// together when the process ends.
const fs::path& Folder() {
    return bench::ProcessFolder("unzip");
}

// Builds the package once: 2,000 files of 25 KiB of loosely compressible text.
const fs::path& Package() {
    // The lambda runs on the first call only, whichever benchmark makes it, so both unpack the
    // same archive.
    static const fs::path path = [] {
        // A fixed seed gives the same file contents on every run, which keeps results comparable
        // between runs.
        std::mt19937 rng(42);
        res::testing::ZipBuilder zip;
        for (int i = 0; i < 2000; ++i) {
            std::string data(25 * 1024, ' ');
            // Sixteen letters, 'a' to 'p', carry 4 random bits in each 8-bit character, so
            // compression can at best roughly halve the data.
            for (auto& c : data) c = static_cast<char>('a' + rng() % 16);
            zip.Add("dir" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".txt", std::move(data));
        }
        fs::path p = Folder() / "package.zip";
        auto bytes = zip.Build();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // anyone opens the path.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }();
    return path;
}

void BM_LuaUnzipHelper(benchmark::State& state) {
    // Fetched before the loop, so building the archive is not timed.
    const fs::path& package = Package();
    const std::string out = (Folder() / "ours").string();
    for (auto _ : state) {
        std::ifstream in(package, std::ios::binary);
        res::LuaUnzipHelper::StartUnzipJobSync(in, out, nullptr, nullptr);
    }
    // The unpacked size: 2000 * 25 * 1024 = 51,200,000 bytes an iteration. The cast comes first
    // because that product passes the 32-bit limit at 42 iterations.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2000 * 25 * 1024);
}
BENCHMARK(BM_LuaUnzipHelper)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InfoZipUnzip(benchmark::State& state) {
    const fs::path package = Package();
    // The folder stays filled between iterations; -o overwrites without asking, where a prompt
    // would stall the second one.
    const std::string command = "unzip -qo " + package.string() + " -d " + (Folder() / "infozip").string();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("unzip failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2000 * 25 * 1024);
}
// The unpacking happens in a child process, which this process's own CPU time leaves out, so wall
// time is what counts.
BENCHMARK(BM_InfoZipUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
