// Registers GameManager.ChangeLuaState and the class LuaProc (in LuaFramework), after the game
// manager's own wrappers.
#pragma once

#include <lua.hpp>

namespace frame {

void RegisterLuaProcWrappers(lua_State* L);

}  // namespace frame
