// The `mmap` module: read-only memory mappings of files for scripts.
//
//   local m, err = mmap.open(path)   -- nil and the error text when the file cannot be mapped
//   m:size()                         -- length in bytes
//   m:read(offset, count)            -- a string of up to count bytes from the 0-based offset
//   m:close()                        -- unmaps; later reads fail
#pragma once

#include <lua.hpp>

extern "C" int luaopen_mmap(lua_State* L);
