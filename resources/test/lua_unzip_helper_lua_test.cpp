/*
 * Runs the unzip helper from Lua scripts and checks what a script can observe: progress values,
 * entry paths, bus events and error texts. The fixture puts a four-entry package into the global
 * zip, and the scripts unpack it below the global folder. The caller-thread form is checked within
 * a single script. A job form is started by one script, polled from the test thread until its
 * record says finished, and read by a later script after Frame(). That order matters, because a
 * job's callbacks and events are held back until the frame.
 */
#include "resources/lua_unzip_helper_lua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "binding/lua_error.h"
#include "resources/md5_helper.h"
#include "resources/test/file_text.h"
#include "resources/test/script_bus_fixture.h"
#include "resources/test/zip_builder.h"

namespace res {
namespace {

using testing::ZipBuilder;

class UnzipLuaTest : public testing::ScriptBusTest {
  protected:
    // Four entries make each progress step 0.25, which a float holds exactly, so the scripts can
    // compare values with ==.
    void SetUp() override {
        ScriptBusTest::SetUp();
        // Four entries, one of them a folder.
        lua.SetGlobal("zip", ZipBuilder()
                                 .Add("a.txt", "alpha")
                                 .Add("sub/", "")
                                 .Add("sub/b.txt", "beta")
                                 .Add("c.txt", "gamma")
                                 .BuildString());
    }
    // Polls the script's job record from the test thread until it has finished.
    bool JobFinished(const char* job) {
        // The argument is a variable's name, not a value. The generated function looks it up on
        // each call, so the script must keep its job in a global; a local of an earlier chunk
        // would not be visible here.
        lua.DoString(std::string("function done() return ") + job + ".finished end", "done");
        // At least five seconds pass before this gives up. A call that yields no value counts as
        // not finished.
        for (int i = 0; i < 5000; ++i) {
            if (lua.CallResult<bool>("done").value_or(false)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

// The job forms run on threads of their own.
class UnzipLuaThreaded : public UnzipLuaTest {};

TEST_F(UnzipLuaTest, CallerThreadFormCallsTheScriptAtOnce) {
    lua.DoString(R"(
        local release = folder .. "/sync"
        local got, paths = {}, {}
        LuaUnzipHelper.StartUnzipJobSync(zip, release,
            function(p) got[#got + 1] = p end, function(path) paths[#paths + 1] = path end)
        assert(table.concat(got, " ") == "0.25 0.5 0.75 1", table.concat(got, " "))
        assert(paths[2] == release .. "/sub/" and paths[4] == release .. "/c.txt", paths[2])
        -- the events went through the bus at once, in step with the callbacks
        assert(#events == 4 and events[1][1] == "UNZIP_PROGRESS" and events[4][2] == 1)

        -- either callback may be nil; an error of the script's function ends the unpack with it
        LuaUnzipHelper.StartUnzipJobSync(zip, release, nil, nil)
        local ok, err = pcall(LuaUnzipHelper.StartUnzipJobSync, zip, release, function() error("stop here") end)
        assert(not ok and err:find("stop here", 1, true), err)
        ok, err = pcall(LuaUnzipHelper.StartUnzipJobSync, "not a zip", release)
        assert(not ok and err:find("cannot read the package", 1, true), err)
        assert(not pcall(LuaUnzipHelper.StartUnzipJobSync, zip, nil))
    )",
                 "sync");
    // The script's later calls failed on purpose, and the file from the earlier unpacks is still
    // there.
    EXPECT_EQ(testing::ReadText(folder.Path("sync/sub/b.txt")), "beta");
}

TEST_F(UnzipLuaThreaded, JobProgressReachesTheScriptOnTheMainThreadWithItsEvents) {
    // A loose file from before the job, so that the clearing done by the job form can be seen
    // below.
    folder.Write("job/stale.txt", "old");
    lua.DoString(R"(
        got = {}
        job = LuaUnzipHelper.StartUnzipJob(zip, folder .. "/job", function(p)
            got[#got + 1] = {p, isMain()}
        end)
    )",
                 "start");
    ASSERT_TRUE(JobFinished("job"));
    // Nothing ran on the job's thread; the values wait for the main thread's next frame.
    lua.DoString("assert(#got == 0 and #events == 0 and job.error == nil, #got)", "held");
    Frame();
    lua.DoString(R"(
        assert(#got == 4, #got)
        for i, call in ipairs(got) do
            assert(call[1] == i / 4 and call[2] == true, "call " .. i)
            assert(events[i][1] == "UNZIP_PROGRESS" and events[i][2] == i / 4, "event " .. i)
        end
    )",
                 "delivered");
    EXPECT_FALSE(std::filesystem::exists(folder.Path("job/stale.txt")));
    EXPECT_EQ(testing::ReadText(folder.Path("job/c.txt")), "gamma");
    EXPECT_TRUE(Messages(engine::LogType::Exception).empty());
}

TEST_F(UnzipLuaThreaded, BytesJobChecksTheManifest) {
    // The manifest is itself an entry, so the good package has two and reports 0.5 and 1. It lists
    // one file, which gives a single check event with the value 1.
    std::string md5 = MD5Helper::ComputeMD5(std::string_view("alpha"));
    lua.SetGlobal("good", ZipBuilder()
                              .Add("a.txt", "alpha")
                              .Add("MD5", R"([{"name":"a.txt","md5":")" + md5 + R"("}])")
                              .BuildString());
    // The digest given here plays no part: the listed file is absent, and that is reported first.
    lua.SetGlobal("lost", ZipBuilder().Add("MD5", R"([{"name":"gone.txt","md5":"00"}])").BuildString());
    // One after the other: two unpacks at once meet in the C library's time-zone set-up, whose lock the
    // thread checker cannot see.
    lua.DoString(R"(
        got = {}
        good_job = LuaUnzipHelper.StartUnzipThreadJob(good, folder .. "/good", function(p) got[#got + 1] = p end)
    )",
                 "good");
    ASSERT_TRUE(JobFinished("good_job"));
    lua.DoString("lost_job = LuaUnzipHelper.StartUnzipThreadJob(lost, folder .. '/lost', nil)", "lost");
    ASSERT_TRUE(JobFinished("lost_job"));
    // One frame hands over what both jobs queued. The events of the two unpacks are therefore
    // mixed, and the script picks out the check events by name.
    Frame();
    lua.DoString(R"(
        assert(good_job.error == nil, good_job.error)
        assert(table.concat(got, " ") == "0.5 1", table.concat(got, " "))
        local checked = 0
        for _, e in ipairs(events) do
            if e[1] == "CHECK_CONFIGMD5_PROGRESS" then checked = checked + 1; assert(e[2] == 1) end
        end
        assert(checked == 1, checked)
        local err = lost_job.error
        assert(err and err:find("config data lost " .. folder .. "/lost/gone.txt", 1, true), err)
    )",
                 "checked");
}

}  // namespace
}  // namespace res
