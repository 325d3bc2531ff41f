// Registers the engine's classes for the scripts, as globals: Vector2, Vector3, Vector4, Quaternion,
// Color (math_values.h), Component, GameObject, Transform (and
// RectTransform), Camera, MeshRenderer and Material, and the render pipeline's current renderer and
// rendering data (RenderPipeline.renderer, RenderPipeline.renderingData).
#pragma once

#include <lua.hpp>

namespace binding {

void RegisterEngineWrappers(lua_State* L);

// One per file, called by RegisterEngineWrappers (in this order: a class's base comes first).
void RegisterMathWrappers(lua_State* L);
void RegisterGameObjectWrappers(lua_State* L);
void RegisterTransformWrappers(lua_State* L);
void RegisterCameraWrappers(lua_State* L);
void RegisterMeshRendererWrappers(lua_State* L);
void RegisterRenderPipelineWrappers(lua_State* L);

}  // namespace binding
