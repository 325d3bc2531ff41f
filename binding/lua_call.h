// Protected calls into Lua and the bookkeeping that lets handles outlive their state safely.
#pragma once

#include <array>
#include <atomic>
#include <lua.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "binding/lua_error.h"

namespace binding {

// What references need to know about their state: whether it still exists, and whether this is a
// moment when the state may be touched. References dropped on another thread, or on the main thread
// while the collection window is open, are released later on the main thread.
class StateLife {
  public:
    StateLife(lua_State* L, std::thread::id mainThread) : L_(L), mainThread_(mainThread) {}

    lua_State* L() const { return L_; }
    bool alive() const { return alive_.load(std::memory_order_acquire); }

    // Releases a registry reference now when that is safe, else queues it.
    void Release(int ref);
    // Main thread, outside the window: releases what was queued.
    void Drain() {
        if (hasPending_.load(std::memory_order_acquire)) DrainSlow();
    }

    void SetWindowOpen(bool open);
    void Kill();  // the state is about to close; later releases do nothing

  private:
    void DrainSlow();
    lua_State* L_;
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::atomic<bool> alive_{true};
    std::atomic<bool> hasPending_{false};
    bool windowOpen_ = false;
    std::vector<int> pending_;
};

// Resets the stack top when it leaves scope.
class StackGuard {
  public:
    explicit StackGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackGuard() { lua_settop(L_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    int top() const { return top_; }

  private:
    lua_State* L_;
    int top_;
};

// Calls the function below the nargs arguments on top of the stack, protected. On success the
// nresults results (LUA_MULTRET: all) replace function and arguments; on failure function and
// arguments are gone and LuaError carries the Lua message and traceback.
void PCall(lua_State* L, int nargs, int nresults);
// The same with the message handler already on the stack at handlerIdx, somewhere below the function
// (see PushMessageHandler); on failure the stack is cut back to the handler.
void PCallAt(lua_State* L, int nargs, int nresults, int handlerIdx);
// Throws the LuaError of a failed call whose function was at fn, cutting the stack back below it.
[[noreturn]] void PCallFailed(lua_State* L, int status, int fn);
// Pushes the message handler every protected call uses; gives its index.
int PushMessageHandler(lua_State* L);

// Looks key (on top) up in the table at tidx, replacing the key with the value. Plain tables are read
// raw; a table with a metatable falls back to a protected indexed read (its __index may fail).
void GetFieldSafe(lua_State* L, int tidx);

// Pushes the function reached from the globals by a dotted name ("EVTM.dispatch") and gives true;
// gives false with the stack unchanged when the name does not lead to a function.
bool PushGlobalFunction(lua_State* L, std::string_view dottedName);
// The same when the caller knows the stack top.
bool PushGlobalFunctionAt(lua_State* L, std::string_view dottedName, int top);

// Remembers the parts of the dotted names a state's host calls, each held as a Lua string in the
// registry, so a repeated call pushes its keys instead of interning the parts again. Lookups read the
// tables afresh every time; only the key strings are kept. One per state, main thread only; the
// registry entries go away with the state.
class DottedNameCache {
  public:
    // As PushGlobalFunctionAt, except that on success whatever the walk passed through is left on the
    // stack below the function (the caller resets the top after the call).
    bool PushGlobalFunction(lua_State* L, std::string_view dottedName, int top);

  private:
    static constexpr int kMaxParts = 6;  // longer names take the uncached walk
    static constexpr int kEntries = 16;  // the host calls a handful of fixed names
    struct Entry {
        std::string name;
        std::array<int, kMaxParts> keys{};  // registry references of the part strings
        int parts = 0;
    };
    const Entry* Find(std::string_view name) const;
    const Entry* Add(lua_State* L, std::string_view name);
    std::array<Entry, kEntries> entries_;
    int used_ = 0;
    int next_ = 0;  // the entry replaced next when all are used
};

// The message of the error value on top of the stack (for LuaError).
std::string ErrorMessageAt(lua_State* L, int idx);

}  // namespace binding
