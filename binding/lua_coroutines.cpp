/*
 * Lets a Lua coroutine wait by handing it to an engine routine that resumes it later. A wait
 * starts ResumeAfter on the runner component and files the routine's handle under the Lua thread's
 * address; when the time is up, Resume continues the thread, while a stop request looks the handle
 * up and cancels it. Both native functions reach the same Runner through their first upvalue.
 */
#include "binding/lua_coroutines.h"

#include <map>
#include <memory>
#include <new>
#include <string>

#include "binding/lua_registrar.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace binding {
namespace {

struct Runner {
    engine::Ref<engine::Component> component;
    std::map<const void*, engine::Coroutine> waiting;  // by Lua thread
};

// The runner lives in a userdata that the native functions keep as their first upvalue.
const char* const kRunnerMeta = "binding.coroutine_runner";

std::shared_ptr<Runner>* RunnerOf(lua_State* L) {
    return static_cast<std::shared_ptr<Runner>*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int RunnerGc(lua_State* L) {
    // Lua frees only the userdata's bytes, so the shared_ptr inside must be destroyed by hand to
    // give up its Runner.
    static_cast<std::shared_ptr<Runner>*>(lua_touserdata(L, 1))->~shared_ptr();
    return 0;
}

void Resume(const LuaRef& threadRef) {
    lua_State* L = threadRef.state();
    if (!L) return;  // the state is gone
    threadRef.Push(L);
    lua_State* co = lua_tothread(L, -1);
    lua_pop(L, 1);
    // A thread that has finished, failed or not yet started does not report LUA_YIELD and is left
    // alone.
    if (!co || lua_status(co) != LUA_YIELD) return;
    int status = lua_resume(co, 0);
    if (status == 0 || status == LUA_YIELD) {
        // Nobody receives the yielded or returned values; dropping them gives the next resume an
        // empty stack.
        lua_settop(co, 0);
        return;
    }
    std::string msg = ErrorMessageAt(co, -1);
    // A failed resume leaves the thread's stack unwound, so the traceback can still be read from
    // it.
    luaL_traceback(L, co, nullptr, 0);
    std::string trace = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    engine::Debug::LogException("waiting coroutine failed: " + msg, trace);
}

// Taking the handle by value puts it in the routine's own frame, which keeps the Lua thread from
// being collected during the wait. Positive frames win: with seconds 2 and frames 3 it waits three
// frames and ignores the 2.
engine::Routine ResumeAfter(LuaRef thread, double seconds, int frames) {
    if (frames > 0)
        co_await engine::WaitFrames{frames};
    else
        co_await engine::WaitSeconds{seconds};
    Resume(thread);
}

int ResumeAfterNative(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTHREAD);
    double seconds = luaL_optnumber(L, 2, 0);
    // The cast truncates, so 0.5 frames becomes 0 and the wait goes by seconds.
    int frames = static_cast<int>(luaL_optnumber(L, 3, 0));
    auto& runner = *RunnerOf(L);
    engine::Component* owner = runner->component.get();
    if (!owner) return luaL_error(L, "the coroutine runner is gone");
    const void* key = lua_topointer(L, 1);
    LuaRef thread = LuaRef::FromStack(L, 1);
    runner->waiting[key] = owner->StartCoroutine(ResumeAfter(std::move(thread), seconds, frames));
    // Finished waits are forgotten as new ones come in.
    for (auto it = runner->waiting.begin(); it != runner->waiting.end();)
        it = it->second.IsDone() ? runner->waiting.erase(it) : std::next(it);
    return 0;
}

int StopNative(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTHREAD);
    auto& runner = *RunnerOf(L);
    auto it = runner->waiting.find(lua_topointer(L, 1));
    if (it == runner->waiting.end()) return 0;
    // Stopping needs the stored handle, so the entry is erased afterwards; with the component
    // gone, only the entry is dropped.
    if (engine::Component* owner = runner->component.get()) owner->StopCoroutine(it->second);
    runner->waiting.erase(it);
    return 0;
}

}  // namespace

void RegisterWaitingCoroutines(LuaState& state, engine::Component* runner) {
    lua_State* L = state.L();
    StackGuard guard(L);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_newtable(L);
    // One runner shared by both functions.
    void* mem = lua_newuserdata(L, sizeof(std::shared_ptr<Runner>));
    // The shared_ptr is built before the metatable is attached, so __gc cannot run on raw memory.
    new (mem)
        std::shared_ptr<Runner>(std::make_shared<Runner>(Runner{engine::Ref<engine::Component>(runner), {}}));
    if (luaL_newmetatable(L, kRunnerMeta)) {
        lua_pushcfunction(L, RunnerGc);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    static const luaL_Reg functions[] = {{"resumeAfter", ResumeAfterNative}, {"stop", StopNative}};
    for (const auto& f : functions) {
        lua_pushvalue(L, -1);
        lua_pushcclosure(L, f.func, 1);
        // With the closure on top and the userdata below it, -3 is the module table.
        lua_setfield(L, -3, f.name);
    }
    lua_pop(L, 1);
    // An entry in _LOADED lets require return the table without searching for a file.
    lua_setfield(L, -2, "binding.coroutine_native");
}

void StartState(LuaState& state) {
    state.DoString(kStartScriptText, std::string("@") + kStartScript);
}

}  // namespace binding
