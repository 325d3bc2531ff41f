// Script wrappers of the render features the scripts reach: BokehBlur with its class-wide values,
// KawaseBlur with its class-wide set of blur names, their settings, and the set class itself. A feature
// a script made runs when the script hands its AddRenderPasses the pipeline's handles
// (RenderPipeline.renderer, RenderPipeline.renderingData).
#pragma once

#include <lua.hpp>

namespace render {

void RegisterFeatureWrappers(lua_State* L);

}  // namespace render
