/*
 * Hands one Lua state to each group's registration function in turn, feature wrappers last.
 */
#include "render/render_wrappers.h"

#include "render/features/features_lua.h"

namespace render {

void RegisterRenderWrappers(lua_State* L) {
    RegisterMapStreamerCalculatorWrappers(L);
    RegisterFollowComponentWrappers(L);
    RegisterGpuSkinningWrappers(L);
    RegisterFeatureWrappers(L);
}

}  // namespace render
