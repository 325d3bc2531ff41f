// The Lua state of the binding layer: creation with the standard libraries and the module loader,
// running files and chunks, globals, calls of global functions by dotted name, collection.
//
// Only the main thread (the one that created the state) may use it, except CollectStep, which the
// host's collection thread takes while the main thread leaves the state alone.
#pragma once

#include <lua.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "binding/lua_call.h"
#include "binding/lua_error.h"
#include "binding/lua_file_reader.h"
#include "binding/lua_ref.h"
#include "binding/lua_stack.h"

namespace binding {

class LuaState {
  public:
    // A new state with the standard libraries. The native library's default module-path entries go
    // to the installed file reader; package.path and package.cpath are emptied; `require` finds Lua
    // modules only through the reader and never loads native code from a search path. Lua's print
    // writes to the engine log.
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* L() const { return L_; }
    const std::shared_ptr<StateLife>& life() const { return life_; }
    // The LuaState that owns L (also for its coroutines), or null.
    static LuaState* From(lua_State* L);

    // Runs a file read through the reader. Throws LuaError when the reader has no source for the
    // name, when it does not compile, or when it fails.
    void DoFile(const std::string& name);
    // The same, leaving all results on the stack; gives their number.
    int DoFileResults(const std::string& name);
    template <class T>
    std::optional<T> DoFile(const std::string& name) {
        StackGuard guard(L_);
        int n = DoFileResults(name);
        if (n < 1) return std::nullopt;
        return Stack<T>::Read(L_, guard.top() + 1);
    }
    // Runs a text as a chunk named chunkName, results dropped. Throws LuaError.
    void DoString(std::string_view chunk, const std::string& chunkName);

    // Globals. Writes are raw (a guarded globals table cannot refuse them); reads fall back to a
    // protected indexed read when the globals table has a metatable.
    template <class T>
    void SetGlobal(const char* name, const T& value) {
        StackGuard guard(L_);
        lua_pushstring(L_, name);
        binding::Push(L_, value);
        lua_rawset(L_, LUA_GLOBALSINDEX);
    }
    template <class T>
    std::optional<T> GetGlobal(const char* name) {
        StackGuard guard(L_);
        lua_pushstring(L_, name);
        GetFieldSafe(L_, LUA_GLOBALSINDEX);
        return Stack<T>::Read(L_, -1);
    }
    // True only when the global holds the boolean true.
    bool GlobalIsTrue(const char* name) { return GetGlobal<bool>(name).value_or(false); }

    // Calls the function a dotted name leads to from the globals with the arguments. Gives false at
    // once, silently, when the name does not lead to a function; throws LuaError when the call fails.
    // The stack is back at its previous top either way.
    template <class... A>
    bool Call(std::string_view dottedName, const A&... args) {
        life_->Drain();
        StackGuard guard(L_);
        lua_rawgeti(L_, LUA_REGISTRYINDEX, handlerRef_);
        const int handler = guard.top() + 1;
        if (!names_.PushGlobalFunction(L_, dottedName, handler)) return false;
        (binding::Push(L_, args), ...);
        PCallAt(L_, sizeof...(A), 0, handler);
        return true;
    }
    // The same, giving the first result read as R (std::nullopt when the function is missing or the
    // result does not fit R).
    template <class R, class... A>
    std::optional<R> CallResult(std::string_view dottedName, const A&... args) {
        life_->Drain();
        StackGuard guard(L_);
        if (!PushGlobalFunction(L_, dottedName)) return std::nullopt;
        (binding::Push(L_, args), ...);
        PCall(L_, sizeof...(A), 1);
        return Stack<R>::Read(L_, -1);
    }

    // A full collection cycle (main thread). Throws LuaError when a finalizer fails.
    void Collect();
    // One incremental step (step size 0); true when a cycle finished. Throws LuaError when a finalizer
    // fails. The only operation the collection thread may call.
    bool CollectStep();

    // The collection window: while it is open the main thread leaves the state alone, so handles
    // dropped meanwhile are released when it closes.
    void SetCollectionWindow(bool open) { life_->SetWindowOpen(open); }
    // Releases handles queued by other threads (the host calls it once per frame too).
    void ReleasePending() { life_->Drain(); }

  private:
    void InstallModuleLoader();
    lua_State* L_ = nullptr;
    int handlerRef_ = LUA_NOREF;  // the message handler, kept in the registry's array part
    std::shared_ptr<StateLife> life_;
    DottedNameCache names_;  // the key strings of the names Call has seen
};

}  // namespace binding
