/*
 * Runs the openers of the linked-in Lua modules one after another on a state and files their
 * results in the table that `require` consults. A fixed table drives the loop: an opener is called
 * protected with its module name as argument, and its result is then stored under that name unless
 * the library has already registered itself there. A failing opener costs its own module and the
 * loop moves on.
 */
#include "binding/native_modules.h"

#include <string>

#include "binding/lua_call.h"
#include "binding/lua_mmap.h"
#include "binding/pb/lua_pb.h"
#include "engine/log.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_bit(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace binding {
namespace {

struct Opener {
    const char* name;
    lua_CFunction open;
    bool alwaysStore;  // store the result under its name even when the library registered itself
};

const Opener kOpeners[] = {
    // The pb family, in this order.
    {"pb.new", luaopen_pb_new, false},
    {"pb.io", luaopen_pb_io, false},
    {"pb.conv", luaopen_pb_conv, false},
    {"pb.buffer", luaopen_pb_buffer, false},
    {"pb.slice", luaopen_pb_slice, false},
    {"pb.unsafe", luaopen_pb_unsafe, false},
    {"pb", luaopen_pb, false},
    {"mmap", luaopen_mmap, false},
    {"lpeg", luaopen_lpeg, false},
    {"bit", luaopen_bit, false},
    {"socket.core", luaopen_socket_core, false},
    {"cjson", luaopen_cjson, true},
    {"cjson.safe", luaopen_cjson_safe, true},
};

}  // namespace

void OpenNativeModules(lua_State* L) {
    StackGuard guard(L);
    // "_LOADED" is the registry's name for package.loaded, so what is stored here is what
    // `require` returns without searching.
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    int loaded = lua_gettop(L);
    for (const Opener& op : kOpeners) {
        lua_pushcfunction(L, op.open);
        lua_pushstring(L, op.name);
        try {
            PCall(L, 1, 1);
        } catch (const LuaError& e) {
            engine::Debug::LogError(std::string("opening native module ") + op.name + " failed: " + e.what());
            continue;
        }
        lua_getfield(L, loaded, op.name);
        bool registered = !lua_isnil(L, -1);
        lua_pop(L, 1);
        // With alwaysStore a non-nil result replaces what the library put under the name. A nil
        // result is dropped and leaves the entry as it was.
        if (!lua_isnil(L, -1) && (op.alwaysStore || !registered)) {
            lua_setfield(L, loaded, op.name);
        } else {
            lua_pop(L, 1);
        }
    }
}

}  // namespace binding
