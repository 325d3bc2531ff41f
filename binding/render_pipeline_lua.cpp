// Script wrappers of the render pipeline's renderer and rendering data: handles without members that
// scripts pass on to a render feature they made (its AddRenderPasses). The renderer's handle reads as
// nil once another renderer replaces it; the rendering data lasts as long as the process.
#include "binding/engine_lua.h"
#include "binding/lua_api_catalogue.h"
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "engine/graphics/render_pipeline.h"

namespace binding {
namespace {

int CurrentRenderer(lua_State* L) {
    PushWatched(L, engine::RenderPipeline::sharedRenderer());
    return 1;
}

engine::RenderingData* CurrentRenderingData() {
    return &engine::RenderPipeline::renderingData();
}

using Doc = LuaApiMemberDoc;
const LuaApiClassDoc kRenderPipelineDocs[] = {
    {"ScriptableRenderer",
     "A renderer of the pipeline: a handle without members, passed to a render feature's AddRenderPasses.",
     {}},
    {"RenderingData",
     "The pipeline's rendering data for the camera being rendered: a handle without members, passed to a "
     "render feature's AddRenderPasses.",
     {}},
    {"RenderPipeline",
     "The render pipeline's renderer and rendering data, for render features that scripts make and enqueue.",
     {
         Doc::ClassValue(
             "renderer", "ScriptableRenderer?",
             "The pipeline's default renderer (cameras that name no renderer data render with it); "
             "a pass enqueued on it runs in the next camera's frame, whatever renderer that camera "
             "uses. Nil once another default renderer replaces it."),
         {"renderingData", "The pipeline's rendering data; it lasts as long as the process."},
     }},
};

}  // namespace

void RegisterRenderPipelineWrappers(lua_State* L) {
    Registrar r(L);
    r.Docs(kRenderPipelineDocs);
    r.BeginClass<engine::ScriptableRenderer>("ScriptableRenderer");
    r.EndClass();
    r.BeginClass<engine::RenderingData>("RenderingData");
    r.EndClass();

    r.BeginStaticClass("RenderPipeline");
    r.RegStaticVar("renderer", &CurrentRenderer, nullptr);
    r.StaticProperty<&CurrentRenderingData, nullptr>("renderingData");
    r.EndClass();
}

}  // namespace binding
