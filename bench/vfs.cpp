// Container reads beside their baselines: LoadData against looking the key up in a hash map, checking
// the file with fstat and reading the range with pread on a descriptor held open, and AppendFileSystem
// against reading the index bytes and inserting the same keys into a hash map.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio.h"
#include "bench/temp_folder.h"
#include "resources/file_util.h"
#include "resources/vfs/container_writer.h"
#include "resources/vfs/file_entry.h"
#include "resources/vfs/vfs_load_manager.h"

namespace {

std::string Key(int i) {
    return "lua64/module" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".lua";
}

// A container in the temporary folder, written once per process.
const std::string& Container(int files, std::size_t bytesEach) {
    static std::unordered_map<int, std::string> made;
    auto& path = made[files];
    if (path.empty()) {
        path = (bench::ProcessFolder("vfs") / ("c" + std::to_string(files) + ".vq5")).string();
        std::vector<res::ContainerItem> items;
        for (int i = 0; i < files; ++i)
            items.push_back({Key(i), res::ByteArray(bytesEach, static_cast<std::uint8_t>(i))});
        res::WriteContainer(path, items);
    }
    return path;
}

constexpr int kReads = 10000;
constexpr std::size_t kReadBytes = 4096;

// The floor of a read: build the key, find its range in a hash map, check the file (a removed
// container must fail the read), make the buffer and pread the range from a descriptor held open.
struct HeldDescriptorReads {
    struct Range {
        off_t offset;
        std::size_t length;
    };
    int fd;
    std::unordered_map<std::string, Range> ranges;
    explicit HeldDescriptorReads(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        for (int i = 0; i < kReads; ++i)
            ranges.emplace(Key(i), Range{static_cast<off_t>(i * kReadBytes), kReadBytes});
    }
    ~HeldDescriptorReads() { ::close(fd); }
    void operator()() const {
        for (int i = 0; i < kReads; ++i) {
            const Range& range = ranges.find(Key(i))->second;
            struct stat st {};
            benchmark::DoNotOptimize(::fstat(fd, &st));
            std::vector<std::uint8_t> bytes(range.length);
            benchmark::DoNotOptimize(::pread(fd, bytes.data(), range.length, range.offset));
        }
    }
};

void LoadDataRatio(benchmark::State& state) {
    res::VFSLoadManager manager;
    manager.AppendFileSystem(Container(kReads, kReadBytes));
    const HeldDescriptorReads baseline(Container(kReads, kReadBytes));
    bench::RunRatio(
        state, 1.2, kReads,
        [&] {
            for (int i = 0; i < kReads; ++i)
                benchmark::DoNotOptimize(manager.LoadData(Key(i), res::LoadSource::Data));
        },
        baseline, "a hash-map lookup, fstat and pread of the same ranges on a descriptor held open");
}
BENCHMARK(LoadDataRatio)->Unit(benchmark::kMillisecond);

constexpr int kRecords = 100000;

void BM_AppendFileSystem(benchmark::State& state) {
    const std::string& path = Container(kRecords, 1);
    for (auto _ : state) {
        res::VFSLoadManager manager;
        manager.AppendFileSystem(path);
        benchmark::DoNotOptimize(manager.FileExists(Key(0), res::LoadSource::Data));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendFileSystem)->Unit(benchmark::kMillisecond);

void BM_IndexIntoHashMapBaseline(benchmark::State& state) {
    const std::string& path = Container(kRecords, 1);
    for (auto _ : state) {
        const auto bytes = res::ReadWholeFile(path);
        const std::uint8_t* end = bytes->data() + bytes->size();
        const std::int64_t indexOffset = res::GetInt64BE(end - 8);
        const std::uint8_t* p = bytes->data() + indexOffset;
        const std::int32_t count = res::GetInt32BE(p);
        p += 4;
        std::unordered_map<std::string, std::int64_t> map;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t recordLength = res::GetInt32BE(p);
            const std::int32_t n = res::GetInt32BE(p + 4);
            map.emplace(std::string(reinterpret_cast<const char*>(p + 8), static_cast<std::size_t>(n)),
                        res::GetInt64BE(p + 8 + n));
            p += 4 + recordLength;
        }
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_IndexIntoHashMapBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
