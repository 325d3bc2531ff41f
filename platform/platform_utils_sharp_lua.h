// Registers the script wrappers of PlatformUtilsSharp (a global class without a constructor).
#pragma once

#include <lua.hpp>

namespace platform {

void RegisterPlatformUtilsSharpWrappers(lua_State* L);

}  // namespace platform
