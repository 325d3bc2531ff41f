// Script wrappers of MeshRenderer and Material: scripts reach a renderer's materials (its own
// instances) to hand them to the components that bind values to them.
#include "binding/engine_lua.h"
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh_renderer.h"

namespace binding {
namespace {

using engine::Material;
using engine::MeshRenderer;

std::string MaterialName(const Material& m) {
    return m.name();
}

}  // namespace

void RegisterMeshRendererWrappers(lua_State* L) {
    Registrar r(L);
    r.BeginClass<Material>("Material");
    r.Property<&MaterialName, nullptr>("name");
    r.EndClass();

    r.BeginClass<MeshRenderer, engine::Component>("MeshRenderer");
    r.Property<&MeshRenderer::material, nullptr>("material");
    r.Property<&MeshRenderer::materials, nullptr>("materials");
    r.EndClass();
}

}  // namespace binding
