/*
 * Draws path quads and a click marker from two class-wide registries that Execute reads afresh at
 * draw time. Create builds both quads and a pass with its own copies of the settings, so later
 * changes to settings wait for the next Create, while registry changes show at the next draw. The
 * path goes through the shared cell batch; the marker is added by a callback given to the same
 * call.
 */
#include "render/features/path_line_render.h"

#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/camera_cell_batch.h"
#include "render/features/cell_quad.h"
#include "render/features/feature_settings.h"

namespace render {

PathLineRender::CustomRenderPass::CustomRenderPass()
    : NativeRenderPassAlways("PathLineRender"),
      profilerTag("PathLineRender"),
      matricesOutline(engine::CommandBuffer::kMaxInstances, engine::Matrix4x4::identity()) {}

void PathLineRender::CustomRenderPass::Execute(engine::ScriptableRenderContext& context,
                                               engine::RenderingData& renderingData) {
    const auto& cells = PathLineRender::_cells().cells();
    const auto& posCells = PathLineRender::_posCells().cells();
    // Candidate 2i is cell i's entering piece, 2i + 1 its leaving piece.
    DrawCellsForCamera(
        context, renderingData, profilerTag,
        {{}, cellSize, matricesOutline, {}, pathlineMesh, pathLineMaterial},
        2 * static_cast<int>(cells.size()),
        [&](int i) {
            // With three cells there are six candidates: i = 4 gives cell 2's incoming matrix and
            // i = 5 its outgoing one.
            const PathGridCell& cell = *cells[static_cast<std::size_t>(i / 2)];
            return i % 2 == 0 ? cell.TransformMatrixIn() : cell.TransformMatrixOut();
        },
        [&](engine::CommandBuffer& cmd) {
            // Only the first click position is drawn, and it is not culled.
            if (!posCells.empty() &&
                markerGuard_.Present(clickPosMaterial, "PathLineRender", "clickPosMaterial",
                                     "the click marker is not drawn"))
                cmd.DrawMesh(clickPosMesh, posCells.front()->TransformMatrix(), clickPosMaterial, 0, -1);
        });
}

std::shared_ptr<engine::Mesh> PathLineRender::GenMesh(float scale) {
    return BuildCellQuad(scale);
}

std::unique_ptr<PathLineRender> PathLineRender::FromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<PathLineRender>(data);
    auto& s = feature->settings;
    ReadSetting(data.settings, "renderPassEvent", s.renderPassEvent);
    // The key is spelled as the settings data has to spell it, without the "e" of "Line";
    // correcting it here alone would stop the value from being found.
    ReadSetting(data.settings, "pathLinMeshMultiplier", s.pathLinMeshMultiplier);
    ReadSetting(data.settings, "clickPosMeshMultiplier", s.clickPosMeshMultiplier);
    s.pathLineMaterial = data.MaterialOf("pathLineMaterial");
    s.clickPosMaterial = data.MaterialOf("clickPosMaterial");
    return feature;
}

void PathLineRender::Create() {
    auto pass = std::make_unique<CustomRenderPass>();
    pass->pathlineMesh = GenMesh(settings.pathLinMeshMultiplier);
    pass->clickPosMesh = GenMesh(settings.clickPosMeshMultiplier);
    pass->pathLineMaterial = settings.pathLineMaterial;
    pass->clickPosMaterial = settings.clickPosMaterial;
    // Has to follow the path quad's multiplier, not the marker's, since only path quads are culled
    // by it.
    pass->cellSize = settings.pathLinMeshMultiplier;
    pass->renderPassEvent = settings.renderPassEvent;
    // A new pass brings a new markerGuard_, so a missing marker material can be reported again
    // after Create; guard_ belongs to the feature and keeps its state.
    m_ScriptablePass = std::move(pass);
}

void PathLineRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    // Without the path material the whole pass is left out, marker included; a missing marker
    // material leaves the path drawn.
    if (!guard_.Present(m_ScriptablePass->pathLineMaterial, "PathLineRender", "pathLineMaterial")) return;
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
