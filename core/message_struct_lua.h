// Registers the script wrappers of MessageStruct (a global class with its Message codes).
#pragma once

#include <lua.hpp>

namespace core {

void RegisterMessageStructWrappers(lua_State* L);

}  // namespace core
