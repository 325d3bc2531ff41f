// Registers every script wrapper of the render subsystem.
#pragma once

#include <lua.hpp>

namespace render {

void RegisterRenderWrappers(lua_State* L);

// One per file, called by RegisterRenderWrappers. The engine's wrappers (binding/engine_lua.h) come
// first: these classes derive from Component and take cameras and transforms.
void RegisterMapStreamerCalculatorWrappers(lua_State* L);
void RegisterFollowComponentWrappers(lua_State* L);
void RegisterGpuSkinningWrappers(lua_State* L);

}  // namespace render
