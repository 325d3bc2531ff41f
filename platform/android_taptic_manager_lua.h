// Registers the script wrappers of AndroidTapticManager (a global class: New() and HapticFeedback()).
#pragma once

#include <lua.hpp>

namespace platform {

void RegisterAndroidTapticManagerWrappers(lua_State* L);

}  // namespace platform
