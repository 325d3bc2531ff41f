// Registers the script wrappers of LocalNotificationService (a global class).
#pragma once

#include <lua.hpp>

namespace platform {

void RegisterLocalNotificationServiceWrappers(lua_State* L);

}  // namespace platform
