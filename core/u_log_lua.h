// Registers the script wrappers of the log sink's class-wide operations (the global class ULog).
#pragma once

#include <lua.hpp>

namespace core {

void RegisterULogWrappers(lua_State* L);

}  // namespace core
