/*
 * Drives container packing, splitting, combining and patching through the script wrappers, to show
 * that scripts reach the same work as native code. Each test writes a container into the
 * persistent folder, hands its path to Lua as a global and runs a script whose asserts check the
 * values Lua sees. The files left on disk are then compared from C++. Patch jobs run on another
 * thread, so that test lets frames pass until the reports have arrived.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "resources/resource_manager_lua.h"
#include "resources/test/file_text.h"
#include "resources/test/script_bus_fixture.h"
#include "resources/test/zip_builder.h"
#include "resources/vfs/container_writer.h"

namespace res {
namespace {

namespace fs = std::filesystem;

// Byte i is seed + i * 7 modulo 256, so content is the same on each run and differs between seeds.
ByteArray Bytes(std::size_t n, std::uint8_t seed) {
    ByteArray b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

class MaintenanceLuaTest : public testing::ScriptBusTest {
  protected:
    void SetUp() override {
        ScriptBusTest::SetUp();
        app = std::make_unique<testing::AppFolders>(folder);
        RegisterResourceWrappers(lua.L());
        container = app->persistent + "/android_0.vq5";
        lua.SetGlobal("container", container);
    }
    void TearDown() override {
        app.reset();
        ScriptBusTest::TearDown();
    }
    std::unique_ptr<testing::AppFolders> app;
    std::string container;
};

TEST_F(MaintenanceLuaTest, ScriptsPackSplitAndCombineContainers) {
    // A free slot of 300 bytes comes first, and data/b.bin has 10 spare bytes behind its 70.
    // Packing removes the free slot, which moves data/a.bin to 0 and data/b.bin to 5000.
    WriteContainer(container, {{"gone", Bytes(300, 1), 0, true}, {"data/a.bin", Bytes(5000, 2)},
                               {"data/b.bin", Bytes(70, 3), 10}});
    // The 5080 bytes left fit in one part, so the split gives that part and the index. The loop
    // combines them from last to first, index before data.
    lua.DoString(R"(
        local vfs = VirtualFileSystem.New()
        vfs:Load(container)
        assert(#vfs.allNodes == 3)
        vfs:Defragmentation()
        local nodes = vfs.allNodes
        assert(#nodes == 2 and nodes[1].offset == 0 and vfs:Get('data/b.bin').offset == 5000)

        chunks = VirtualFileSystem.SplitVFSToChunks(container, folder .. '/split')
        assert(#chunks == 2 and chunks[1]:find('0.part$') and chunks[2]:find('android_0.idx$'), chunks[1])
        local stream = ContainerFileStream.New(folder .. '/copy.vq5')
        for i = #chunks, 1, -1 do VirtualFileSystem.CombineFromChunks(stream, chunks[i]) end
        stream:Close()
        assert(not pcall(VirtualFileSystem.SplitVFSToChunks, container, ''))
    )",
                 "maintenance");
    // Defragmentation rewrote the container itself, so the copy must equal the packed file.
    EXPECT_EQ(testing::ReadText(folder.Path("copy.vq5")), testing::ReadText(container));
}

TEST_F(MaintenanceLuaTest, AScriptsPatchJobReturnsItsRecordAndReportsProgressOnTheMainThread) {
    WriteContainer(container, {{"data/a.bin", Bytes(100, 1)}});
    const std::string next = folder.Path("next/android_0.vq5");
    fs::create_directories(folder.Path("next"));
    WriteContainer(next, {{"data/a.bin", Bytes(100, 9)}, {"data/c.bin", Bytes(40, 4)}});
    lua.DoString("chunks = VirtualFileSystem.SplitVFSToChunks('" + next + "', folder .. '/split')", "split");
    testing::ZipBuilder zip;
    zip.Add("android_0.idx", testing::ReadText(folder.Path("split/android_0.idx")));
    zip.Add("0.part", testing::ReadText(folder.Path("split/0.part")));
    // The archive reaches the script as a Lua string holding its raw bytes.
    lua.SetGlobal("patch", zip.BuildString());
    lua.DoString(R"(
        got = {}
        job = VirtualFileSystem.StartPatchJob(patch, container, function(p) got[#got + 1] = {p, isMain()} end)
        assert(job ~= nil and job.finished ~= nil)
    )",
                 "patch");
    // Waits for the two reports as well as the finished flag, since they are delivered on the main
    // thread while the job runs elsewhere.
    ASSERT_TRUE(FramesUntil("job.finished and #got == 2"));
    // Two archive entries give the steps 1/2 and 2/2, and each is also sent as an event.
    lua.DoString(R"(
        assert(job.error == nil and not job.canceled)
        assert(got[1][1] == 0.5 and got[2][1] == 1 and got[1][2] and got[2][2])
        local seen = 0
        for _, e in ipairs(events) do if e[1] == 'UNZIP_PROGRESS' then seen = seen + 1 end end
        assert(seen == 2, seen)
    )",
                 "done");
    EXPECT_EQ(testing::ReadText(container), testing::ReadText(next));
}

}  // namespace
}  // namespace res
