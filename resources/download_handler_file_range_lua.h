// Registers the script wrappers of DownloadHandlerFileRange and of the engine's web request it serves
// (globals).
#pragma once

#include <lua.hpp>

namespace res {

void RegisterDownloadHandlerFileRangeWrappers(lua_State* L);

}  // namespace res
