// Registers every script wrapper of the platform services.
#pragma once

#include <lua.hpp>

namespace platform {

void RegisterPlatformWrappers(lua_State* L);

}  // namespace platform
