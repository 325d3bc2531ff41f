// The script wrappers and delegate bridges of every subsystem, registered on a new Lua state.
#pragma once

#include <lua.hpp>

namespace frame {

// Calls each subsystem's wrapper registration on the state.
void RegisterScriptWrappers(lua_State* L);
// Registers the delegate bridges (the table of delegate factories is emptied first).
void RegisterDelegateBridges();

}  // namespace frame
