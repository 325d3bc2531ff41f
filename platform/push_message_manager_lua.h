// Registers the script wrappers of PushMessageManager (a global class-wide class).
#pragma once

#include <lua.hpp>

namespace platform {

void RegisterPushMessageManagerWrappers(lua_State* L);

}  // namespace platform
