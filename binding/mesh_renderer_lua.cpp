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

// Descriptions for the script API reference.
const LuaApiClassDoc kMeshRendererDocs[] = {
    {"Material", "A shader with its values, which renderers draw with.", {{"name", "Its name."}}},
    {"MeshRenderer",
     "A component that draws its object's mesh with one material per sub-mesh.",
     {
         {"material", "Its own instance of its first material (made on first use), or nil."},
         {"materials", "Its own instances of all its materials (made on first use)."},
     }},
};

void RegisterMeshRendererWrappers(lua_State* L) {
    Registrar r(L);
    r.Docs(kMeshRendererDocs);
    r.BeginClass<Material>("Material");
    r.Property<&MaterialName, nullptr>("name");
    r.EndClass();

    r.BeginClass<MeshRenderer, engine::Component>("MeshRenderer");
    r.Property<&MeshRenderer::material, nullptr>("material");
    r.Property<&MeshRenderer::materials, nullptr>("materials");
    r.EndClass();
}

}  // namespace binding
