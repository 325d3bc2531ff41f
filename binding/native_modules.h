// The native Lua modules linked into the client, opened on a state in their fixed order.
#pragma once

#include <lua.hpp>

namespace binding {

// Calls every opener protected, in order: the pb family, mmap, lpeg, bit, socket.core, then cjson
// and cjson.safe. A module whose opener does not register it is stored in the table of loaded
// modules under its name, so `require` finds it; cjson and cjson.safe are always stored there. A
// failing opener is logged and the rest still open. The stack is left as it was.
void OpenNativeModules(lua_State* L);

}  // namespace binding
