/*
 * Draws an outline quad for the cells of a class-wide registry, as long as the class-wide
 * visibility test passes. Create builds the quad and a pass with its own copies of the settings,
 * AddRenderPasses queues that pass if it has a material, and Execute reads the registry at draw
 * time, so cells registered after Create still count.
 */
#include "render/features/outline_render.h"

#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/camera_cell_batch.h"
#include "render/features/cell_quad.h"
#include "render/features/feature_settings.h"

namespace render {

OutlineRender::CustomRenderPass::CustomRenderPass()
    : NativeRenderPassAlways("OutlineRender"),
      profilerTag("OutlineRender"),
      matricesOutline(engine::CommandBuffer::kMaxInstances, engine::Matrix4x4::identity()) {}

void OutlineRender::CustomRenderPass::Execute(engine::ScriptableRenderContext& context,
                                              engine::RenderingData& renderingData) {
    // Tested here and not in AddRenderPasses, so hidden outlines still queue the pass, which then
    // returns before recording a draw.
    if (!OutlineRender::_visible()) return;
    const auto& cells = OutlineRender::_cells().cells();
    DrawCellsForCamera(context, renderingData, profilerTag,
                       {{}, cellSize, matricesOutline, {}, outlineMesh, outlineMaterial},
                       static_cast<int>(cells.size()), [&](int i) { return cells[i]->TransformMatrix(); });
}

std::unique_ptr<OutlineRender> OutlineRender::FromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<OutlineRender>(data);
    ReadSetting(data.settings, "renderPassEvent", feature->settings.renderPassEvent);
    ReadSetting(data.settings, "outlineMeshMultiplier", feature->settings.outlineMeshMultiplier);
    feature->settings.outlineMaterial = data.MaterialOf("outlineMaterial");
    return feature;
}

void OutlineRender::Create() {
    auto pass = std::make_unique<CustomRenderPass>();
    pass->outlineMesh = BuildCellQuad(settings.outlineMeshMultiplier);
    pass->outlineMaterial = settings.outlineMaterial;
    // The multiplier that scales the quad is also its culling size, so the two have to change
    // together: 1.5 stands for a quad 3 units wide, reaching 1.5 from its centre.
    pass->cellSize = settings.outlineMeshMultiplier;
    pass->renderPassEvent = settings.renderPassEvent;
    m_ScriptablePass = std::move(pass);
}

void OutlineRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    if (!guard_.Present(m_ScriptablePass->outlineMaterial, "OutlineRender", "outlineMaterial")) return;
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
