#include "binding/lua_call.h"

#include <cstring>
#include <string>

#include "binding/lua_object.h"
#include "binding/lua_stack.h"

namespace binding {
namespace {

char kTraceKey;    // registry: traceback of the last error the handler saw
char kHandlerKey;  // registry: the message handler, kept so a call does not build a closure

// Message handler of every protected call: keeps the Lua message as the error value and records the
// traceback beside it.
int MessageHandler(lua_State* L) {
    std::string msg = ErrorMessageAt(L, 1);
    luaL_traceback(L, L, nullptr, 1);
    lua_pushlightuserdata(L, &kTraceKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlstring(L, msg.data(), msg.size());
    return 1;
}

void PushHandler(lua_State* L) {
    lua_pushlightuserdata(L, &kHandlerKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    lua_pushcfunction(L, MessageHandler);
    lua_pushlightuserdata(L, &kHandlerKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

std::string TakeTrace(lua_State* L) {
    lua_pushlightuserdata(L, &kTraceKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string trace;
    if (const char* s = lua_tostring(L, -1)) trace = s;
    lua_pop(L, 1);
    lua_pushlightuserdata(L, &kTraceKey);
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return trace;
}

int ProtectedGet(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Reads one part of a dotted name (the key pushKey pushes) from the table at table, leaving the value
// on top; gives its type. Plain tables are read raw (the fast path); one with a metatable may answer
// through __index, read protected: when that fails the stack is cut back to top and the error passes on.
template <class PushKey>
int ReadPart(lua_State* L, int table, int top, PushKey pushKey) {
    pushKey();
    lua_rawget(L, table);
    const int type = lua_type(L, -1);
    if (type != LUA_TNIL || !lua_getmetatable(L, table)) return type;
    lua_pop(L, 2);  // metatable, nil
    pushKey();
    try {
        GetFieldSafe(L, table);
    } catch (...) {
        lua_settop(L, top);
        throw;
    }
    return lua_type(L, -1);
}

}  // namespace

void StateLife::Release(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL || !alive()) return;
    std::lock_guard lock(mutex_);
    if (!alive_.load(std::memory_order_relaxed)) return;
    if (std::this_thread::get_id() == mainThread_ && !windowOpen_) {
        luaL_unref(L_, LUA_REGISTRYINDEX, ref);
        return;
    }
    pending_.push_back(ref);
    hasPending_.store(true, std::memory_order_release);
}

void StateLife::DrainSlow() {
    std::vector<int> refs;
    {
        std::lock_guard lock(mutex_);
        if (windowOpen_ || !alive_.load(std::memory_order_relaxed)) return;
        refs.swap(pending_);
        hasPending_.store(false, std::memory_order_release);
    }
    for (int ref : refs) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
}

void StateLife::SetWindowOpen(bool open) {
    {
        std::lock_guard lock(mutex_);
        windowOpen_ = open;
    }
    if (!open) Drain();
}

void StateLife::Kill() {
    std::lock_guard lock(mutex_);
    alive_.store(false, std::memory_order_release);
    pending_.clear();
    hasPending_.store(false, std::memory_order_release);
}

std::string ErrorMessageAt(lua_State* L, int idx) {
    idx = AbsIndex(L, idx);
    if (lua_type(L, idx) == LUA_TSTRING || lua_type(L, idx) == LUA_TNUMBER) {
        size_t n = 0;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
    }
    if (luaL_callmeta(L, idx, "__tostring")) {
        std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object with a bad __tostring)";
        lua_pop(L, 1);
        return s;
    }
    return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

int PushMessageHandler(lua_State* L) {
    PushHandler(L);
    return lua_gettop(L);
}

void PCallAt(lua_State* L, int nargs, int nresults, int handlerIdx) {
    int status = lua_pcall(L, nargs, nresults, handlerIdx);
    if (status == 0) return;
    PCallFailed(L, status, handlerIdx + 1);
}

void PCallFailed(lua_State* L, int status, int fn) {
    std::string msg = status == LUA_ERRMEM ? "not enough memory" : ErrorMessageAt(L, -1);
    std::string trace = status == LUA_ERRRUN ? TakeTrace(L) : std::string();
    lua_settop(L, fn - 1);
    throw LuaError(msg, trace);
}

void PCall(lua_State* L, int nargs, int nresults) {
    int fn = lua_gettop(L) - nargs;
    PushHandler(L);
    lua_insert(L, fn);
    try {
        PCallAt(L, nargs, nresults, fn);
    } catch (...) {
        lua_settop(L, fn - 1);
        throw;
    }
    lua_remove(L, fn);
}

void GetFieldSafe(lua_State* L, int tidx) {
    tidx = AbsIndex(L, tidx);
    lua_pushvalue(L, -1);
    lua_rawget(L, tidx);
    if (!lua_isnil(L, -1) || !lua_getmetatable(L, tidx)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 2);  // metatable, nil
    // key on top: ProtectedGet(t, key)
    lua_pushcfunction(L, ProtectedGet);
    lua_pushvalue(L, tidx);
    lua_pushvalue(L, -3);
    lua_remove(L, -4);
    PCall(L, 2, 1);
}

bool PushGlobalFunctionAt(lua_State* L, std::string_view name, int top) {
    const int slot = top + 1;  // where the value found so far sits
    int table = LUA_GLOBALSINDEX;
    const char* p = name.data();
    const char* end = p + name.size();
    while (true) {
        // Names are short: a plain scan beats a library call here.
        const char* dot = p;
        while (dot != end && *dot != '.') ++dot;
        const size_t len = static_cast<size_t>(dot - p);
        if (dot == end) dot = nullptr;
        const int type = ReadPart(L, table, top, [&] { lua_pushlstring(L, p, len); });
        if (table != LUA_GLOBALSINDEX) lua_replace(L, slot);
        if (!dot) {
            if (type == LUA_TFUNCTION) return true;
            lua_settop(L, top);
            return false;
        }
        if (type != LUA_TTABLE) {
            lua_settop(L, top);
            return false;
        }
        table = slot;
        p = dot + 1;
    }
}

bool PushGlobalFunction(lua_State* L, std::string_view name) {
    return PushGlobalFunctionAt(L, name, lua_gettop(L));
}

const DottedNameCache::Entry* DottedNameCache::Find(std::string_view name) const {
    for (int i = 0; i < used_; ++i) {
        const Entry& e = entries_[i];
        if (e.parts > 0 && e.name.size() == name.size() &&
            std::memcmp(e.name.data(), name.data(), name.size()) == 0)
            return &e;
    }
    return nullptr;
}

const DottedNameCache::Entry* DottedNameCache::Add(lua_State* L, std::string_view name) {
    std::array<std::string_view, kMaxParts> parts;
    int n = 0;
    for (size_t start = 0;; ++n) {
        if (n == kMaxParts) return nullptr;
        const size_t dot = name.find('.', start);
        parts[n] = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    ++n;
    Entry* e;
    if (used_ < kEntries) {
        e = &entries_[used_++];
    } else {
        e = &entries_[next_];
        next_ = (next_ + 1) % kEntries;
        for (int i = 0; i < e->parts; ++i) luaL_unref(L, LUA_REGISTRYINDEX, e->keys[i]);
    }
    e->parts = 0;  // an entry without parts matches nothing (a failed push below leaves it so)
    e->name.assign(name);
    for (int i = 0; i < n; ++i) {
        lua_pushlstring(L, parts[i].data(), parts[i].size());
        e->keys[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    e->parts = n;
    return e;
}

bool DottedNameCache::PushGlobalFunction(lua_State* L, std::string_view name, int top) {
    const Entry* e = Find(name);
    if (!e && !(e = Add(L, name))) return PushGlobalFunctionAt(L, name, top);
    // The values found so far stay on the stack (top + 1, top + 2, ...): that saves moving each one
    // down, and the caller cuts them away with the call's own settop.
    int table = LUA_GLOBALSINDEX;
    for (int i = 0;; ++i) {
        const int key = e->keys[i];
        const int type = ReadPart(L, table, top, [&] { lua_rawgeti(L, LUA_REGISTRYINDEX, key); });
        if (i + 1 == e->parts) {
            if (type == LUA_TFUNCTION) return true;
            break;
        }
        if (type != LUA_TTABLE) break;
        table = top + 1 + i;
    }
    lua_settop(L, top);
    return false;
}

void RaiseArgError(lua_State* L, int idx, const char* expected) {
    std::string got = TypeNameAt(L, idx);
    lua_pushfstring(L, "%s expected, got %s", expected, got.c_str());
    std::string msg = lua_tostring(L, -1);
    lua_pop(L, 1);
    luaL_argerror(L, idx, msg.c_str());
    std::abort();  // luaL_argerror does not return
}

}  // namespace binding
