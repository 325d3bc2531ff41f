/*
 * Exercises VFSLoadManager, which serves files from appended containers and, for LoadSource::Auto,
 * falls back to the package folder. Tests write real containers into a temporary folder, append
 * them and read back through the manager, checking which container wins, how paths are matched and
 * where bytes lie. The later tests change the files behind the manager's back: a container is
 * removed, damaged or rewritten under ContainerWriteLock, and the last one does so while several
 * threads read.
 */
#include "resources/vfs/vfs_load_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "resources/test/log_capture.h"
#include "resources/test/test_folder.h"
#include "resources/test/zip_builder.h"
#include "resources/vfs/container_writer.h"

namespace res {
namespace {

using testing::AppFolders;
using testing::LogCapture;
using testing::TestFolder;

ByteArray Bytes(const std::string& s) {
    return ByteArray(s.begin(), s.end());
}

ByteArray TextBundle(const std::string& text) {
    return engine::BuildBundle({{"Main", engine::AssetType::TextAsset, Bytes(text)}});
}

// Turns each failure into its own text, so a comparison shows whether the bundle or the asset in
// it was missing.
std::string BundleText(const std::shared_ptr<engine::AssetBundle>& bundle) {
    if (!bundle) return "null";
    const auto asset = std::dynamic_pointer_cast<engine::TextAsset>(bundle->LoadAsset("Main"));
    return asset ? asset->text() : "no asset";
}

class VFSLoadManagerTest : public ::testing::Test {
  protected:
    // folder is declared before app and so is ready here; at the end the manager goes first and
    // the folder last.
    VFSLoadManagerTest() : app(folder) {}

    // Writes the container but does not append it, so a test chooses the order in which the
    // manager sees its containers.
    std::string Container(const std::string& name, const std::vector<ContainerItem>& items) {
        const std::string path = app.persistent + "/" + name;
        WriteContainer(path, items);
        return path;
    }

    TestFolder folder;
    AppFolders app;
    VFSLoadManager manager;
};

TEST_F(VFSLoadManagerTest, LastAppendedContainerWins) {
    const auto first =
        Container("android_0.vq5", {{"lua64/main.lua", Bytes("first")}, {"only1.txt", Bytes("1")}});
    // The third value reserves spare bytes behind an item's data. The 3 bytes of "pad" plus 5
    // spare ones put main.lua at offset 8, which the file info must report.
    const auto second =
        Container("android_1.vq5", {{"x", Bytes("pad"), 5}, {"lua64/main.lua", Bytes("second!")}});
    manager.AppendFileSystem(first);
    manager.AppendFileSystem(second);
    EXPECT_EQ(manager.LoadData("lua64/main.lua", LoadSource::Data), Bytes("second!"));
    EXPECT_EQ(manager.GetFileSize("lua64/main.lua", LoadSource::Auto), 7);
    EXPECT_EQ(manager.LoadText("only1.txt", LoadSource::Auto), "1");
    const auto info = manager.GetFileInfo("lua64/main.lua", LoadSource::Auto);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->absolutePath, second);
    EXPECT_EQ(info->offset, 8);
    EXPECT_EQ(info->size, 7);

    manager.AppendFileSystem(first);  // appended again: it wins again
    EXPECT_EQ(manager.LoadText("lua64/main.lua", LoadSource::Data), "first");
}

TEST_F(VFSLoadManagerTest, LookupsStandardiseThePath) {
    manager.AppendFileSystem(Container("c.vq5", {{"ui/login.orvex3d", TextBundle("from container")},
                                                 {"lua64/ui/login.lua", Bytes("login")}}));
    // Standardises to lua64/ui/login.lua: backslashes become slashes and capitals become small
    // letters. Each kind of lookup has to do this for itself, hence the calls one by one.
    const std::string odd = "Lua64\\UI\\Login.LUA";
    EXPECT_TRUE(manager.FileExists(odd, LoadSource::Data));
    EXPECT_EQ(manager.GetFileSize(odd, LoadSource::Data), 5);
    EXPECT_EQ(manager.LoadData(odd, LoadSource::Auto), Bytes("login"));
    EXPECT_EQ(manager.LoadLuaByteBuffer(odd, LoadSource::Auto).data, Bytes("login"));
    EXPECT_TRUE(manager.GetFileInfo(odd, LoadSource::Data));
    EXPECT_EQ(BundleText(manager.LoadAssetBundle("UI\\Login.orvex3d", LoadSource::Auto)), "from container");
    const auto request = manager.LoadAssetBundleAsync("UI/LOGIN.orvex3d", LoadSource::Data);
    ASSERT_TRUE(request);
    EXPECT_EQ(BundleText(request->assetBundle()), "from container");
}

TEST_F(VFSLoadManagerTest, ReadsFindEveryStandardSpellingOfAPathIncludingNonAsciiCapitals) {
    manager.AppendFileSystem(
        Container("c.vq5", {{"lua64/plain.lua", Bytes("plain")}, {"lua64/\u00fcbung.lua", Bytes("umlaut")}}));
    struct Case {
        const char* path;
        const char* bytes;  // null: not found
    };
    for (const Case& c : {Case{"lua64/plain.lua", "plain"}, Case{"Lua64\\Plain.LUA", "plain"},
                          Case{"lua64/\u00fcbung.lua", "umlaut"}, Case{"lua64/\u00dcbung.lua", "umlaut"},
                          Case{"LUA64\\\u00dcBUNG.lua", "umlaut"}, Case{"lua64/plain.lua ", nullptr},
                          Case{"lua64/ubung.lua", nullptr}}) {
        SCOPED_TRACE(c.path);
        const auto data = manager.LoadData(c.path, LoadSource::Data);
        if (c.bytes)
            EXPECT_EQ(data, Bytes(c.bytes));
        else
            EXPECT_FALSE(data);
    }
}

TEST_F(VFSLoadManagerTest, ABundleOpensFromItsContainerAtItsOffsetWithoutBeingReadWhole) {
    // A bundle with a large stored entry that no asset names: only the listed entries are read.
    const std::string filler(64 * 1024, 'f');
    // The filler is 64 KiB and stored uncompressed, so the bundle is certain to exceed the limit
    // set below.
    const auto zip =
        testing::ZipBuilder()
            .Add({"bundle.json", R"({"assets":[{"name":"Main","type":"TextAsset","entry":"main"}]})"})
            .Add({"filler", filler, false})
            .Add({"main", "inside"})
            .Build();
    manager.AppendFileSystem(
        Container("c.vq5", {{"lead.bin", Bytes("in front"), 3}, {"ui/big.orvex3d", zip}}));
    auto& limits = engine::AssetBundle::limits();
    // A copy, while limits itself is a reference to the shared settings.
    const auto saved = limits;
    limits.maxBundleBytes = 16 * 1024;  // smaller than the bundle: a copy in memory would be refused
    LogCapture log;
    const auto bundle = manager.LoadAssetBundle("ui/big.orvex3d", LoadSource::Data);
    const auto request = manager.LoadAssetBundleAsync("UI/Big.orvex3d", LoadSource::Data);
    // The counter-check: the same bytes loaded from memory exceed the limit and give null, which
    // shows that the limit was in force for the two loads above.
    const auto copied = engine::AssetBundle::LoadFromMemory(zip.data(), zip.size(), "big.orvex3d");
    // Put back before the checks, because a failing ASSERT leaves the test at once and would keep
    // the low limit for later tests.
    limits = saved;
    EXPECT_EQ(BundleText(bundle), "inside");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "big.orvex3d");  // named after its path, not after the container
    ASSERT_TRUE(request);
    EXPECT_EQ(BundleText(request->assetBundle()), "inside");
    EXPECT_EQ(copied, nullptr);
}

TEST_F(VFSLoadManagerTest, PackageFallback) {
    // A file of nothing but a byte order mark: its size is 3, yet its text is empty because
    // LoadText drops the mark.
    folder.Write("package/assets/data/pkg.txt", "\xEF\xBB\xBF");
    folder.Write("package/assets/data/ui/pkg.orvex3d", TextBundle("from package"));
    // An empty file is not a missing one: LoadData gives an empty array for empty.txt and nullopt
    // for missing, while LoadText gives "" for both.
    manager.AppendFileSystem(Container("c.vq5", {{"empty.txt", {}}, {"bom.txt", Bytes("\xEF\xBB\xBF")}}));

    EXPECT_TRUE(manager.FileExists("pkg.txt", LoadSource::Auto));
    EXPECT_FALSE(manager.FileExists("pkg.txt", LoadSource::Data));
    // File info describes a place inside a container, so a package file has none even though Auto
    // finds it.
    EXPECT_FALSE(manager.GetFileInfo("pkg.txt", LoadSource::Auto));
    EXPECT_EQ(manager.GetFileSize("pkg.txt", LoadSource::Auto), 3);
    EXPECT_EQ(manager.LoadText("pkg.txt", LoadSource::Auto), "");
    EXPECT_EQ(manager.LoadText("empty.txt", LoadSource::Auto), "");
    EXPECT_EQ(manager.LoadText("bom.txt", LoadSource::Auto), "");
    EXPECT_EQ(manager.LoadData("empty.txt", LoadSource::Auto), ByteArray{});
    EXPECT_EQ(manager.LoadData("missing", LoadSource::Auto), std::nullopt);
    EXPECT_EQ(manager.LoadText("missing", LoadSource::Data), "");
    EXPECT_THROW(manager.LoadLuaByteBuffer("missing", LoadSource::Auto), std::runtime_error);
    EXPECT_EQ(manager.LoadData("../persistent/c.vq5", LoadSource::Package), std::nullopt);

    EXPECT_EQ(BundleText(manager.LoadAssetBundle("UI/Pkg.orvex3d", LoadSource::Auto)), "from package");
    const auto request = manager.LoadAssetBundleAsync("ui/pkg.orvex3d", LoadSource::Auto);
    ASSERT_TRUE(request);
    // A package request is not done at the first poll and done at the second, so the order of
    // these two lines matters.
    EXPECT_FALSE(request->isDone());
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(BundleText(request->assetBundle()), "from package");
    EXPECT_EQ(manager.LoadAssetBundle("none.orvex3d", LoadSource::Auto), nullptr);
    EXPECT_EQ(manager.LoadAssetBundleAsync("none.orvex3d", LoadSource::Auto), nullptr);
    // The Data source does not fall back to the package, so the request is null although the
    // package has the file.
    EXPECT_EQ(manager.LoadAssetBundleAsync("pkg.txt", LoadSource::Data), nullptr);

    EXPECT_EQ(VFSLoadManager::GetFullDataPath("a/b"), app.persistent + "/data/a/b");
    EXPECT_EQ(VFSLoadManager::GetFullPackagePath("a/b"), app.package + "/assets/data/a/b");
}

TEST_F(VFSLoadManagerTest, MissingOrVanishedContainers) {
    manager.AppendFileSystem(app.persistent + "/android_0.vq5");  // not there: nothing changes
    EXPECT_FALSE(manager.FileExists("a", LoadSource::Data));

    const auto path = Container("c.vq5", {{"a", Bytes("A")}, {"b.orvex3d", TextBundle("B")}});
    manager.AppendFileSystem(path);
    EXPECT_EQ(manager.LoadText("a", LoadSource::Data), "A");  // read once, so the container is open
    std::filesystem::remove(path);
    EXPECT_TRUE(manager.FileExists("a", LoadSource::Data));  // the index is kept
    // The index still lists the file, but its bytes can no longer be read. LoadData throws then,
    // whereas LoadAssetBundle returns null and logs one error.
    EXPECT_THROW(manager.LoadData("a", LoadSource::Data), std::runtime_error);
    // Starts after the throwing read, so the single error counted below comes from the bundle
    // load.
    LogCapture log;
    EXPECT_EQ(manager.LoadAssetBundle("b.orvex3d", LoadSource::Data), nullptr);
    EXPECT_EQ(log.errors.size(), 1u);
}

// The records before the damage serve; one warning names the container and where reading stopped.
TEST_F(VFSLoadManagerTest, ADamagedContainerServesWhatCameBeforeTheDamageAndWarnsOnce) {
    // The container ends with an 8-byte trailer. Dropping 9 bytes and adding the last 8 back
    // removes just the byte in front of the trailer, which is the end of the record for c.
    const ByteArray whole = BuildContainer({{"a", Bytes("A")}, {"b", Bytes("B")}, {"c", Bytes("C")}});
    // The last record loses its last byte; the trailer stays.
    ByteArray cut(whole.begin(), whole.end() - 9);
    cut.insert(cut.end(), whole.end() - 8, whole.end());
    const std::string path = app.persistent + "/android_0.vq5";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is appended.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), static_cast<std::streamsize>(cut.size()));
    LogCapture log;
    manager.AppendFileSystem(path);
    EXPECT_EQ(manager.LoadText("a", LoadSource::Data), "A");
    EXPECT_EQ(manager.LoadText("b", LoadSource::Data), "B");
    EXPECT_FALSE(manager.FileExists("c", LoadSource::Data));
    // One line in all, although three lookups follow the append.
    ASSERT_EQ(log.lines.size(), 1u);
    // The third record needs 33 bytes, and the cut leaves it 32.
    EXPECT_EQ(log.lines[0],
              "container " + path +
                  ": damaged at offset 81 (record 3: its length 33 does not fit before the trailer); "
                  "2 of 3 records read");
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(VFSLoadManagerTest, RewriteUnderTheWriteLockRefreshesEntries) {
    const auto path = Container("c.vq5", {{"a", Bytes("AAAA")}, {"gone", Bytes("G")}});
    const auto other = Container("d.vq5", {{"b", Bytes("from d")}});
    manager.AppendFileSystem(path);
    manager.AppendFileSystem(other);
    {
        // The lock ends with the block, so the reads below come after the rewrite is complete.
        ContainerWriteLock lock(path);
        // This drops gone, moves a and adds b. The manager picks this up without a second append,
        // and the container keeps its place in the order, so d.vq5 still wins for b.
        WriteContainer(path, {{"x", Bytes("pad"), 10}, {"a", Bytes("new a")}, {"b", Bytes("from c")}});
    }
    EXPECT_EQ(manager.LoadText("a", LoadSource::Data), "new a");
    EXPECT_FALSE(manager.FileExists("gone", LoadSource::Data));
    EXPECT_EQ(manager.LoadText("b", LoadSource::Data), "from d");  // the later container still wins
    // The 3 bytes of "pad" plus 10 spare ones.
    EXPECT_EQ(manager.GetFileInfo("a", LoadSource::Data)->offset, 13);
}

TEST_F(VFSLoadManagerTest, ThreadedReadsNeverSeeAHalfRewrittenContainer) {
    // Each version moves the file to another offset and fills the old place with other bytes, so a
    // read with a stale offset returns bytes that belong to no version.
    auto version = [](int v) {
        // Version 1 has 100 bytes of z and then 4096 times B; version 7 has no padding and 4096
        // times H. Consecutive versions differ in both letter and offset, and z lies outside the
        // letters A to T used for bodies.
        const std::string body(4096, static_cast<char>('A' + v % 20));
        return std::vector<ContainerItem>{
            {"pad", Bytes(std::string(static_cast<std::size_t>(v % 7) * 100, 'z'))}, {"file", Bytes(body)}};
    };
    const auto path = Container("c.vq5", version(0));
    manager.AppendFileSystem(path);

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0}, reads{0};
    std::vector<std::jthread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!stop) {
                std::optional<ByteArray> data;
                try {
                    data = manager.LoadData("file", LoadSource::Data);
                } catch (const std::runtime_error&) {
                    // counted as a bad read below
                }
                // A good read is 4096 equal bytes from A to T. A mix of two versions, a stretch of
                // padding or a wrong length fails, and so does a read that threw, because data is
                // then still empty.
                const bool uniform = data && data->size() == 4096 &&
                                     std::all_of(data->begin(), data->end(),
                                                 [&](std::uint8_t b) { return b == (*data)[0]; }) &&
                                     (*data)[0] >= 'A' && (*data)[0] < 'A' + 20;
                if (!uniform) ++bad;
                ++reads;
            }
        });
    }
    // Each rewrite waits until the readers have read again (bounded, so a stuck reader cannot hang
    // the test), so reads and rewrites interleave however the threads are scheduled.
    auto waitForReads = [&] {
        // Waits for three more reads in total, which may all come from one thread.
        const int seen = reads.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reads.load() < seen + 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    };
    for (int v = 1; v <= 40; ++v) {
        // Stands before the lock on purpose: readers are kept out while it is held, so waiting
        // under it would last until the deadline.
        waitForReads();
        ContainerWriteLock lock(path);
        // Rewritten in place, as the maintenance operations do.
        const ByteArray bytes = BuildContainer(version(v));
        // This mode keeps the old content and overwrites it from the start, so until the write is
        // done the file really is a mix of two versions.
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // Cuts off the old tail when the new version is shorter, as from version 6 to 7, where 600
        // bytes of padding go. The trailer must be the last thing in the file.
        std::filesystem::resize_file(path, bytes.size());
    }
    // Must come before clear(), which joins the threads: the readers watch this flag and not the
    // jthread's own stop token.
    stop = true;
    readers.clear();
    EXPECT_EQ(bad.load(), 0);
    // Without a single read the zero above would prove nothing.
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
}  // namespace res
