// Registers the script wrappers of MD5Helper and Binutils (globals).
#pragma once

#include <lua.hpp>

namespace res {

void RegisterMD5HelperWrappers(lua_State* L);

}  // namespace res
