// Script wrappers of GpuSkinning: its bones, bind poses and renderers, InitMaterial and MAX_BONE_COUNT.
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "binding/math_values.h"
#include "render/render_wrappers.h"
#include "render/systems/gpu_skinning.h"

namespace render {

void RegisterGpuSkinningWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginClass<GpuSkinning, engine::Component>("GpuSkinning");
    r.RegConstant("MAX_BONE_COUNT", GpuSkinning::MAX_BONE_COUNT);
    r.Property<&GpuSkinning::bones>("bones");
    r.Property<&GpuSkinning::bindPoses>("bindPoses");
    r.Property<&GpuSkinning::meshRenderers>("meshRenderers");
    r.Method<&GpuSkinning::InitMaterial>("InitMaterial");
    r.EndClass();
}

}  // namespace render
