#include "net/gzip_compresser_lua.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "binding/lua_state.h"
#include "core/thread_job.h"
#include "core/thread_manager_lua.h"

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
    for (int i = 0; i < 20000 && (*job)->MoveNext(); ++i) std::this_thread::sleep_for(1ms);
    lua.DoString(
        "assert(job.finished and job.error == nil)\n"
        "local gz = job.Current\n"
        "assert(type(gz) == 'string' and gz:byte(1) == 0x1f and gz:byte(2) == 0x8b and #gz < 700)\n",
        "done");
}

}  // namespace
