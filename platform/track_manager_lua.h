// Registers the script wrappers of TrackManager (a global class-wide class).
#pragma once

#include <lua.hpp>

namespace platform {

void RegisterTrackManagerWrappers(lua_State* L);

}  // namespace platform
