// Registers the script wrappers of ThreadManager and ThreadJob (in LuaFramework).
#pragma once

#include <lua.hpp>

namespace core {

void RegisterThreadManagerWrappers(lua_State* L);

}  // namespace core
