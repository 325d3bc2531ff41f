// Registers the script wrappers of the game manager and the game states (in LuaFramework): GameManager,
// Proc, ProcInit, ProcInitBattleTest, and the switch routine that ChangeState returns.
#pragma once

#include <lua.hpp>

namespace frame {

void RegisterGameManagerWrappers(lua_State* L);

}  // namespace frame
