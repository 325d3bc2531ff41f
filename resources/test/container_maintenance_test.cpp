/*
 * Exercises the work done on whole container files: splitting into numbered parts and an index,
 * combining them again, removing free slots, and applying a zipped patch on a worker thread. The
 * usual path is to build a container, run one operation and compare the file byte for byte.
 * Damaged containers are put together from raw parts, and those tests check that a refusal leaves
 * the file as it was. Where a load manager is involved it opens the container before the change,
 * so its later reads show that it follows the new index.
 */
#include "resources/vfs/container_maintenance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include "core/thread_job.h"
#include "core/thread_manager.h"
#include "engine/log.h"
#include "resources/test/file_text.h"
#include "resources/test/log_capture.h"
#include "resources/test/test_folder.h"
#include "resources/test/zip_builder.h"
#include "resources/vfs/container_writer.h"
#include "resources/vfs/vfs_load_manager.h"

namespace fs = std::filesystem;
using res::ByteArray;
using res::ContainerItem;
using res::FileEntry;
using res::FileEntryState;
using res::VirtualFileSystem;
using res::testing::ReadText;

namespace {

// Taken from the chunk size, so sizes written in MiB below are also counts of whole parts.
constexpr std::int64_t MiB = VirtualFileSystem::CHUNK_SIZE;

// A fixed seed gives the same bytes on each run, and the generator's output makes swapped or
// shifted blocks show up in a comparison.
ByteArray Pattern(std::size_t n, unsigned seed) {
    ByteArray bytes(n);
    std::mt19937 rng(seed);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
}

std::string Text(const ByteArray& b) {
    return std::string(b.begin(), b.end());
}

// A container from raw parts, so that tests can break the rules a writer would keep.
ByteArray RawContainer(std::size_t dataBytes, const std::vector<FileEntry>& records, std::int32_t count) {
    ByteArray out(dataBytes, 0xAB);
    // The index follows the data: a count, then each record with its length in front. The count is
    // a separate argument so that it can disagree with the records.
    res::PutInt32BE(out, count);
    for (const auto& r : records) {
        auto bytes = r.Serialize();
        res::PutInt32BE(out, static_cast<std::int32_t>(bytes.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // The last 8 bytes give the position where the index starts, which equals the size of the data
    // area.
    res::PutInt64BE(out, static_cast<std::int64_t>(dataBytes));
    return out;
}

FileEntry Record(std::string path, std::int64_t offset, std::int64_t length, std::int64_t slot,
                 FileEntryState state = FileEntryState::Occupied) {
    return FileEntry{std::move(path), offset, length, slot, state};
}

class MaintenanceTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const ByteArray& bytes) { return folder.Write(name, bytes); }

    res::testing::TestFolder folder;
    res::testing::AppFolders app{folder};
};

TEST_F(MaintenanceTest, SplitThenCombineInAnyOrderGivesTheSameBytes) {
    struct Case {
        const char* what;
        std::vector<ContainerItem> items;
        std::vector<std::int64_t> partSizes;
    };
    // Behind b.bin lie 100 spare bytes that belong to its slot, so the data is 1 MiB + (1.5 MiB -
    // 100) + 100 = 2.5 MiB and splits into parts of 1, 1 and 0.5 MiB. An empty data area gives no
    // parts, only the index.
    const std::vector<Case> cases = {
        {"2.5 MiB of data",
         {{"a.bin", Pattern(MiB, 1)}, {"b.bin", Pattern(MiB + MiB / 2 - 100, 2), 100}},
         {MiB, MiB, MiB / 2}},
        {"empty data area", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ByteArray container = res::BuildContainer(c.items);
        const std::string path = Write("android_0.vq5", container);
        const std::string out = folder.Path("chunks");
        const auto chunks = res::SplitVFSToChunks(path, out);

        // Parts come back in number order, followed by the index, which carries the container's
        // name without its suffix.
        std::vector<std::string> expected;
        for (std::size_t n = 0; n < c.partSizes.size(); ++n)
            expected.push_back(out + "/" + std::to_string(n) + ".part");
        expected.push_back(out + "/android_0.idx");
        ASSERT_EQ(chunks, expected);
        for (std::size_t n = 0; n < c.partSizes.size(); ++n)
            EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(chunks[n])), c.partSizes[n]);

        auto shuffled = chunks;
        std::mt19937 rng(7);
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        const std::string rebuilt = folder.Path("rebuilt.vq5");
        // The second case must not start from the file the first one rebuilt. Removing a file that
        // does not exist is no error.
        fs::remove(rebuilt);
        {
            res::ContainerFileStream stream(rebuilt);
            for (const auto& chunk : shuffled) res::CombineFromChunks(stream, chunk);
            stream.Close();
        }
        EXPECT_EQ(ReadText(rebuilt), Text(container));
    }
}

TEST_F(MaintenanceTest, SplitRefusesDangerousFoldersAndBadTrailers) {
    const std::string path = Write("c/android_0.vq5", res::BuildContainer({{"a.bin", Pattern(100, 1)}}));
    ByteArray badTrailer = res::BuildContainer({{"a.bin", Pattern(100, 1)}});
    // Overwrites the 8-byte index position with a huge value that points far beyond the file.
    std::fill(badTrailer.end() - 8, badTrailer.end(), 0x7f);
    const std::string bad = Write("bad.vq5", badTrailer);
    const std::string outside = folder.Write("c/keep.txt", "kept");
    struct Case {
        const char* what;
        std::string container, output;
    };
    const std::vector<Case> cases = {
        {"empty output", path, ""},
        {"root", path, "/"},
        {"folder holding the container", path, folder.Path("c")},
        {"parent of the container", path, folder.path()},
        {"trailer outside the file", bad, folder.Path("out")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(res::SplitVFSToChunks(c.container, c.output), std::runtime_error);
        // A refused split must leave both the container and the file beside it in place, whichever
        // output folder was asked for.
        EXPECT_TRUE(fs::exists(path));
        EXPECT_EQ(ReadText(outside), "kept");
    }
}

TEST_F(MaintenanceTest, CombineChecksChunkNamesAndSizes) {
    const std::string container = Write("android_0.vq5", Pattern(3000, 9));
    ByteArray farIdx;  // a count, then an index position far past the chunk limit
    // Count and position make 12 bytes, the smallest index there can be, so only the position is a
    // reason to refuse it. "short.idx" has 11 bytes and fails for its size.
    res::PutInt32BE(farIdx, 0);
    res::PutInt64BE(farIdx, 6002 * MiB);
    // A part's name must be a plain number within the chunk limit, which rules out letters, a sign
    // and an exponent, and its content may not exceed one chunk.
    const std::vector<std::pair<std::string, ByteArray>> refused = {
        {"abc.part", Pattern(10, 1)}, {"-1.part", Pattern(10, 1)},     {"6001.part", Pattern(10, 1)},
        {"1e3.part", Pattern(10, 1)}, {"0.part", Pattern(MiB + 1, 1)}, {"short.idx", Pattern(11, 1)},
        {"far.idx", farIdx},
    };
    // Suffixes are matched by case, so "0.PART" is skipped without an error, just like a text
    // file.
    const std::vector<std::pair<std::string, ByteArray>> ignored = {
        {"0.PART", Pattern(10, 1)}, {"x.IDX", Pattern(20, 1)}, {"notes.txt", Pattern(10, 1)}};
    res::ContainerFileStream stream(container);
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        EXPECT_THROW(res::CombineFromChunks(stream, Write("chunks/" + name, bytes)), std::runtime_error);
    }
    for (const auto& [name, bytes] : ignored) res::CombineFromChunks(stream, Write("chunks/" + name, bytes));
    stream.Close();
    // Neither the refused chunks nor the ignored files may change a byte of the container.
    EXPECT_EQ(ReadText(container), Text(Pattern(3000, 9)));
}

TEST_F(MaintenanceTest, DefragmentationDropsFreeSlotsAndKeepsEveryFileReadable) {
    const auto a = Pattern(30000, 1), b = Pattern(5000, 2), c = Pattern(70000, 3);
    const std::string path = app.persistent + "/android_0.vq5";
    // Two free slots, of 20000 and 777 bytes, lie among three files. Two of the files have spare
    // room in their slots, 10 and 3 bytes.
    res::WriteContainer(path, {{"", Pattern(20000, 0), 0, true},
                               {"lua64/a.lua", a, 10},
                               {"", Pattern(777, 0), 0, true},
                               {"data/b.bin", b},
                               {"data/c.bin", c, 3}});
    const auto sizeBefore = fs::file_size(path);
    // Opened before the packing, so its loads below succeed only if it has taken over the moved
    // offsets.
    res::VFSLoadManager manager;
    manager.AppendFileSystem(path);

    VirtualFileSystem vfs;
    vfs.Load(path);
    res::Defragmentation(vfs);

    // The file shrinks by both free slots and by their index records, each 32 bytes for an empty
    // path plus the 4-byte length in front.
    EXPECT_EQ(fs::file_size(path), sizeBefore - 20000 - 777 - 2 * (32 + 4));
    ASSERT_EQ(vfs.allNodes.size(), 3u);
    EXPECT_EQ(vfs.Get("lua64/a.lua")->offset, 0);
    // Files keep their spare room when they move: 30000 + 10 = 30010, and 30010 + 5000 = 35010 for
    // the next one. The last slot then ends at 35010 + 70003 = 105013, where the index begins.
    EXPECT_EQ(vfs.Get("data/b.bin")->offset, 30010);
    EXPECT_EQ(vfs.Get("data/c.bin")->offset, 35010);
    EXPECT_EQ(vfs.indexOffset(), 35010 + 70003);
    for (const auto& [p, bytes] : std::vector<std::pair<std::string, ByteArray>>{
             {"lua64/a.lua", a}, {"data/b.bin", b}, {"data/c.bin", c}}) {
        auto loaded = manager.LoadData(p, res::LoadSource::Data);
        ASSERT_TRUE(loaded) << p;
        EXPECT_TRUE(*loaded == bytes) << p;
    }
    // The working file beside the container must be gone once packing is over.
    EXPECT_FALSE(fs::exists(path + ".packing"));

    // Packing a packed container changes nothing.
    const std::string packed = ReadText(path);
    res::Defragmentation(vfs);
    EXPECT_EQ(ReadText(path), packed);
}

TEST_F(MaintenanceTest, DefragmentationRefusesADamagedContainerUntouched) {
    struct Case {
        const char* what;
        ByteArray bytes;
    };
    // The data area is 300 bytes in each case. In the first, slot a covers 0 to 200 while b starts
    // at 150; in the third, 250 + 100 = 350 passes the end; the last announces three records but
    // holds two.
    const std::vector<Case> cases = {
        {"overlapping slots", RawContainer(300, {Record("a", 0, 100, 200), Record("b", 150, 10, 100)}, 2)},
        {"slots out of order", RawContainer(300, {Record("a", 200, 10, 100), Record("b", 0, 10, 100)}, 2)},
        {"slot past the data area", RawContainer(300, {Record("a", 250, 10, 100)}, 1)},
        {"path listed twice", RawContainer(300, {Record("a", 0, 10, 100), Record("a", 100, 10, 100)}, 2)},
        {"index cut short", RawContainer(300, {Record("a", 0, 10, 100), Record("b", 100, 10, 100)}, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("android_0.vq5", c.bytes);
        VirtualFileSystem vfs;
        // Loading accepts these containers, so it is Defragmentation that has to notice the damage
        // before it writes anything.
        vfs.Load(path);
        EXPECT_THROW(res::Defragmentation(vfs), std::runtime_error);
        EXPECT_EQ(ReadText(path), Text(c.bytes));
        EXPECT_FALSE(fs::exists(path + ".packing"));
    }
}

TEST_F(MaintenanceTest, SplitPastTheChunkLimitIsAnError) {
    // A sparse container whose trailer says the data area ends past 6001 MiB.
    const std::string path = folder.Path("huge.vq5");
    {
        res::ContainerFileStream stream(path);
        ByteArray tail;
        res::PutInt32BE(tail, 0);
        res::PutInt64BE(tail, 6001 * MiB + 1);
        // Writing 12 bytes, a 4-byte count and an 8-byte position, past the end leaves a hole
        // before them, so the file need not fill 6 GB of disk. Parts 0 to 6000 cover 6001 MiB, and
        // this data area is one byte longer.
        ASSERT_EQ(::pwrite(stream.fd(), tail.data(), tail.size(), 6001 * MiB + 1), 12);
        stream.Close();
    }
    res::testing::LogCapture log;
    EXPECT_THROW(res::SplitVFSToChunks(path, folder.Path("out")), std::runtime_error);
    ASSERT_EQ(log.lines.size(), 1u);
    // Calling rfind with position 0 and comparing with 0 tests whether the line starts with this
    // text.
    EXPECT_EQ(log.lines[0].rfind("[fileIdx Error] 6000.part ", 0), 0u) << log.lines[0];
}

// Polls about once a millisecond, at most 10000 times, so a stuck job fails the test instead of
// hanging it. It returns void because ASSERT_TRUE needs that.
void WaitFor(const std::shared_ptr<core::ThreadJob>& job) {
    for (int i = 0; i < 10000 && !job->finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job->finished());
}

class PatchJobThreaded : public MaintenanceTest {
  protected:
    void TearDown() override { engine::Logger::DeliverQueued(); }  // the failed jobs' log lines
    // As a member of the derived fixture it is destroyed before the folder held by the base.
    core::ThreadManager jobs;
};

TEST_F(PatchJobThreaded, AppliesChangedChunksAndTheIndexLast) {
    // The new data area is 2 MiB + 5900 bytes, so it has three parts and an index. Part 0 lies
    // wholly inside the unchanged a, while b2 begins 5000 bytes into part 1 and ends in part 2, so
    // only parts 1 and 2 and the index need shipping.
    const auto a = Pattern(MiB + 5000, 1), b = Pattern(MiB, 2), b2 = Pattern(MiB, 22), c = Pattern(900, 3);
    const std::string path = app.persistent + "/android_0.vq5";
    res::WriteContainer(path, {{"data/a.bin", a}, {"data/b.bin", b}});
    res::VFSLoadManager manager;
    manager.AppendFileSystem(path);

    // The new version changes b and adds c; split it and ship only the chunks that changed.
    const std::string next = folder.Path("next/android_0.vq5");
    fs::create_directories(folder.Path("next"));
    res::WriteContainer(next, {{"data/a.bin", a}, {"data/b.bin", b2}, {"data/c.bin", c}});
    const auto chunks = res::SplitVFSToChunks(next, folder.Path("split"));
    ASSERT_EQ(chunks.size(), 4u);
    res::testing::ZipBuilder zip;
    // Placed first so that applying entries in archive order would write the index before the data
    // it describes.
    zip.Add(fs::path(chunks[3]).filename().string(), ReadText(chunks[3]));  // the index first in the archive
    zip.Add("1.part", ReadText(chunks[1]));
    zip.Add("2.part", ReadText(chunks[2]));
    zip.Add("readme.txt", "not a chunk");

    std::vector<float> progress;
    auto job = res::StartPatchJob(jobs, std::make_shared<std::istringstream>(zip.BuildString()), path,
                                  [&](float p) { progress.push_back(p); });
    WaitFor(job);
    ASSERT_FALSE(job->error());
    EXPECT_EQ(ReadText(path), ReadText(next));
    // Progress advances with each of the four archive entries, so the text file counts although it
    // is no chunk.
    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    // The job unpacks into this folder and has to leave it empty.
    EXPECT_TRUE(fs::is_empty(app.persistent + "/tmp"));
    // The load manager has re-read the patched index.
    EXPECT_TRUE(*manager.LoadData("data/b.bin", res::LoadSource::Data) == b2);
    EXPECT_TRUE(*manager.LoadData("data/c.bin", res::LoadSource::Data) == c);
}

TEST_F(PatchJobThreaded, HostileEntryFailsTheJobAndWritesNothingOutside) {
    const std::string path = app.persistent + "/android_0.vq5";
    res::WriteContainer(path, {{"data/a.bin", Pattern(100, 1)}});
    const std::string before = ReadText(path);
    // The first entry's name climbs out of the unpacking folder. It fails the whole job, so the
    // well-formed "0.part" behind it must not reach the container either.
    auto zip = res::testing::ZipBuilder().Add("../0.part", "evil").Add("0.part", "later").BuildString();
    // The progress callback may be left out.
    auto job = res::StartPatchJob(jobs, std::make_shared<std::istringstream>(zip), path, nullptr);
    WaitFor(job);
    ASSERT_TRUE(job->error());
    EXPECT_EQ(ReadText(path), before);
    // This is where "../0.part" would land, seen from the tmp folder.
    EXPECT_FALSE(fs::exists(app.persistent + "/0.part"));
}

}  // namespace
