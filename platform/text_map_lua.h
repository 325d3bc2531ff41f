// Reading the scripts' text-to-text maps (Lua tables) into engine::TextMap.
#pragma once

#include <lua.hpp>
#include <optional>

#include "engine/text_map.h"

namespace platform {

// The table at idx as a map, its members in the table's own traversal order (lua_next); keys and values
// must be texts or numbers (a number reads as its text). None or nil gives none; anything else, or a
// member of another type, raises an argument error.
std::optional<engine::TextMap> CheckTextMap(lua_State* L, int idx);

}  // namespace platform
