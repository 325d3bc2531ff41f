#include "render/render_wrappers.h"

namespace render {

void RegisterRenderWrappers(lua_State* L) {
    RegisterMapStreamerCalculatorWrappers(L);
    RegisterFollowComponentWrappers(L);
    RegisterGpuSkinningWrappers(L);
}

}  // namespace render
