// Script wrappers of LuaUnzipHelper. A package, given as a stream or as bytes, is a Lua string of the
// archive's bytes. The Lua state belongs to the main thread: the caller-thread form calls the script's
// functions directly (their errors end the unpack), while the job forms carry each progress value to
// the main thread and call the script's function there, when the job's events are handed over.
#include "resources/lua_unzip_helper_lua.h"

#include <cstdint>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/thread_job.h"
#include "resources/lua_unzip_helper.h"
#include "resources/main_thread_progress.h"

namespace res {
namespace {

using binding::Check;
using binding::CheckArgs;
using binding::Push;
using binding::Via;

std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The script's function (or nil) as a callback of the calling thread.
LuaUnzipHelper::ProgressCallBack Progress(lua_State* L, int idx) {
    binding::LuaFunction fn = Check<binding::LuaFunction>(L, idx);
    if (!fn) return nullptr;
    return [fn](float value) { fn.Call(value); };
}

// The script's function (or nil) told each entry's path as it is written.
LuaUnzipHelper::EntryCallBack OnEntry(lua_State* L, int idx) {
    binding::LuaFunction fn = Check<binding::LuaFunction>(L, idx);
    if (!fn) return nullptr;
    return [fn](const std::string& path) { fn.Call(path); };
}

int StartUnzipJobSync(lua_State* L) {
    // The zip's view stays valid: its string stays on the stack for the call.
    auto [zip, releasePath, progress, onUnzip] =
        CheckArgs<std::string_view, std::string, Via<&Progress>, Via<&OnEntry>>(L);
    LuaUnzipHelper::StartUnzipJobSync(Bytes(zip), releasePath, progress, onUnzip);
    return 0;
}

int StartUnzipJob(lua_State* L) {
    auto [zip, releasePath, progress] = CheckArgs<std::string, std::string, Via<&Progress>>(L);
    auto content = std::make_shared<std::istringstream>(std::move(zip));
    Push(L,
         LuaUnzipHelper::StartUnzipJob(std::move(content), releasePath, OnMainThread(std::move(progress))));
    return 1;
}

int StartUnzipThreadJob(lua_State* L) {
    auto [zip, releasePath, progress] = CheckArgs<std::string_view, std::string, Via<&Progress>>(L);
    Push(L, LuaUnzipHelper::StartUnzipThreadJob(std::vector<std::uint8_t>(zip.begin(), zip.end()),
                                                releasePath, OnMainThread(std::move(progress))));
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kLuaUnzipHelperDocs[] = {
    {"LuaUnzipHelper",
     "Unpacks zip packages (a Lua string of the archive's bytes) into a folder, safely and within caps, "
     "and checks the unpacked files against the package's \"MD5\" digest manifest. An entry name that "
     "would leave the folder fails the unpack.",
     {
         Doc::Function("StartUnzipJobSync",
                       "(package: string, releasePath: string, progress: function?, onUnzip: function?)",
                       "Unpacks on the calling thread; after each entry onUnzip(path), progress(entries "
                       "done / entry count) and the event \"UNZIP_PROGRESS\". An error of either function "
                       "ends the unpack."),
         Doc::Function("StartUnzipJob",
                       "(package: string, releasePath: string, progress: function?) -> "
                       "LuaFramework.ThreadJob",
                       "Makes the folder, deletes the files lying directly in it, then unpacks on a job "
                       "of the thread manager; progress(value) is called on the main thread."),
         Doc::Function("StartUnzipThreadJob",
                       "(package: string, releasePath: string, progress: function?) -> "
                       "LuaFramework.ThreadJob",
                       "Unpacks on a job of the thread manager, then checks the \"MD5\" manifest; "
                       "progress(value) is called on the main thread."),
     }},
};

void RegisterLuaUnzipHelperWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kLuaUnzipHelperDocs);
    r.BeginModule("");
    r.BeginStaticClass("LuaUnzipHelper");
    r.RegFunction("StartUnzipJobSync", StartUnzipJobSync);
    r.RegFunction("StartUnzipJob", StartUnzipJob);
    r.RegFunction("StartUnzipThreadJob", StartUnzipThreadJob);
    r.EndClass();
    r.EndModule();
}

}  // namespace res
