/*
 * Drives the gzip bindings from Lua: a script starts a compression job and later reads its bytes
 * as a string, and wrong calls produce exact argument errors. Results pass between script and test
 * through Lua globals.
 */
#include "net/gzip_compresser_lua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "binding/lua_state.h"
#include "core/thread_job.h"
#include "core/thread_manager_lua.h"
#include "net/net_lua.h"

namespace {

using namespace std::chrono_literals;

TEST(GZipCompresserLuaThreaded, ScriptsGetAJobHoldingTheGzipBytes) {
    binding::LuaState lua;
    core::RegisterThreadManagerWrappers(lua.L());
    net::RegisterGZipCompresserWrappers(lua.L());
    lua.DoString("job = Network.GZipCompresser.CompressAsync(('payload'):rep(100)) assert(job.JobID == 0)",
                 "start");
    auto job = lua.GetGlobal<std::shared_ptr<core::ThreadJob>>("job");
    ASSERT_TRUE(job);
    // MoveNext returns false once the job is done; the count bounds the wait at roughly 20
    // seconds, and the script's check of job.finished then fails if time ran out.
    for (int i = 0; i < 20000 && (*job)->MoveNext(); ++i) std::this_thread::sleep_for(1ms);
    lua.DoString(
        "assert(job.finished and job.error == nil)\n"
        "local gz = job.Current\n"
        "assert(type(gz) == 'string' and gz:byte(1) == 0x1f and gz:byte(2) == 0x8b and #gz < 700)\n",
        "done");
}

// The messages a script gets for wrong arguments and a wrong object, as the scripts have always seen
// them.
TEST(GZipCompresserLua, WrongArgumentsGiveTheArgumentErrors) {
    binding::LuaState lua;
    net::RegisterGZipCompresserWrappers(lua.L());
    net::RegisterGZipDecompresserWrappers(lua.L());
    // Called with a dot, Destroy takes 5 as its object, hence argument #1; the colon form passes
    // the object itself and succeeds.
    const std::pair<const char*, const char*> cases[] = {
        {"Network.GZipCompresser.CompressAsync({})",
         "s:1: bad argument #1 to 'CompressAsync' (string expected, got table)"},
        {"Network.GZipDecompresser.New().Destroy(5)",
         "s:1: bad argument #1 to 'Destroy' (Network.GZipDecompresser expected, got number)"},
        {"Network.GZipDecompresser.New():Destroy()", "none"},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(call);
        // The leading '=' makes Lua use the chunk name as it stands, so messages begin with
        // "s:1:".
        lua.DoString(
            std::string("local ok, e = pcall(function() ") + call + " end) message = ok and 'none' or e",
            "=s");
        EXPECT_EQ(lua.GetGlobal<std::string>("message").value_or("?"), message);
    }
}

}  // namespace
