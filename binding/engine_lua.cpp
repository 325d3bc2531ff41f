#include "binding/engine_lua.h"

namespace binding {

void RegisterEngineWrappers(lua_State* L) {
    RegisterMathWrappers(L);
    RegisterGameObjectWrappers(L);
    RegisterTransformWrappers(L);
    RegisterCameraWrappers(L);
    RegisterMeshRendererWrappers(L);
    RegisterRenderPipelineWrappers(L);
}

}  // namespace binding
