// Script wrappers of the render features the scripts reach: BokehBlur with its class-wide values,
// KawaseBlur with its class-wide set of blur names, their settings, and the set class itself.
#pragma once

#include <lua.hpp>

namespace render {

void RegisterFeatureWrappers(lua_State* L);

}  // namespace render
