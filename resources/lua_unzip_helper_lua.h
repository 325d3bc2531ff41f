// Registers the script wrappers of LuaUnzipHelper (a global class).
#pragma once

#include <lua.hpp>

namespace res {

void RegisterLuaUnzipHelperWrappers(lua_State* L);

}  // namespace res
