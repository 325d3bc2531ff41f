// Registers the script wrappers of the resource subsystem: the path rules, the load managers, the
// containers, the bundle and asset caches with their tasks, the bundles and assets, and the resource
// manager (under LuaFramework, beside the other managers; everything else as globals).
#pragma once

#include <lua.hpp>

namespace res {

void RegisterResourceWrappers(lua_State* L);

}  // namespace res
