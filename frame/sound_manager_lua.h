// Registers the script wrappers of SoundManager (in LuaFramework) and of the audio sources and clips it
// hands to the scripts.
#pragma once

#include <lua.hpp>

namespace frame {

void RegisterSoundManagerWrappers(lua_State* L);

}  // namespace frame
