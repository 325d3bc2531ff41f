// Registers the script wrappers of EventManager (in LuaFramework).
#pragma once

#include <lua.hpp>

namespace core {

void RegisterEventManagerWrappers(lua_State* L);

}  // namespace core
