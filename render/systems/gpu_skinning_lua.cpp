// Script wrappers of GpuSkinning: its bones, bind poses and renderers, InitMaterial and MAX_BONE_COUNT.
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "binding/math_values.h"
#include "render/render_wrappers.h"
#include "render/systems/gpu_skinning.h"

namespace render {

// Descriptions for the script API reference.
const binding::LuaApiClassDoc kGpuSkinningDocs[] = {
    {"GpuSkinning",
     "The component of a skinned model drawn by mesh renderers whose shaders skin: late in every frame a "
     "job computes one matrix per bone into the buffer \"BonesCBuffer\" that the materials read.",
     {
         {"MAX_BONE_COUNT", "The most bones a model has."},
         {"bones", "The bones' transforms."},
         {"bindPoses", "The bones' bind poses, one per bone."},
         {"meshRenderers", "The renderers whose own materials get the buffer on the first frame."},
         {"InitMaterial", "Binds the bone buffer to the material; before the first frame it does nothing."},
     }},
};

void RegisterGpuSkinningWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kGpuSkinningDocs);
    r.BeginClass<GpuSkinning, engine::Component>("GpuSkinning");
    // Taken from the C++ constant, so the limit scripts read is the one Start applies.
    r.RegConstant("MAX_BONE_COUNT", GpuSkinning::MAX_BONE_COUNT);
    // Start takes over the bones and bind poses and walks the renderers once, so what a script
    // assigns to these three counts only before the component's first frame.
    r.Property<&GpuSkinning::bones>("bones");
    r.Property<&GpuSkinning::bindPoses>("bindPoses");
    r.Property<&GpuSkinning::meshRenderers>("meshRenderers");
    // Serves materials that Start passed over, such as those of a renderer whose object was
    // inactive then. The range it binds covers the bone count fixed in Start.
    r.Method<&GpuSkinning::InitMaterial>("InitMaterial");
    r.EndClass();
}

}  // namespace render
