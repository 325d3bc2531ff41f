// Registers the script wrappers of SignInManager and of the channels it holds (globals).
#pragma once

#include <lua.hpp>

namespace platform {

void RegisterSignInManagerWrappers(lua_State* L);

}  // namespace platform
