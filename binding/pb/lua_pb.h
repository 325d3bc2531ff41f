// Openers of the pb module family (pb, pb.new, pb.io, pb.conv, pb.buffer, pb.slice, pb.unsafe).
#pragma once

#include <lua.hpp>

extern "C" {
int luaopen_pb_new(lua_State* L);
int luaopen_pb_io(lua_State* L);
int luaopen_pb_conv(lua_State* L);
int luaopen_pb_buffer(lua_State* L);
int luaopen_pb_slice(lua_State* L);
int luaopen_pb_unsafe(lua_State* L);
int luaopen_pb(lua_State* L);
}
