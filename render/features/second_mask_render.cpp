/*
 * Adds a second per-instance visibility value to the shared ground mask pass. The base class is
 * given the target description and calls for the cells through DrawCells, which feeds the
 * class-wide registry into the instanced batch; the feature's own methods only build and queue the
 * pass.
 */
#include "render/features/second_mask_render.h"

#include "engine/graphics/scriptable_renderer.h"
#include "engine/graphics/shader_ids.h"

namespace render {
namespace {

const GroundMaskTarget kTarget{"SecondMaskRender", "secondMaskRenderTarget", 4, engine::RenderTextureFormat::RG16,
                           "_SecondMask",      "SencondMaskMatrixVP"};

}  // namespace

SecondMaskRender::CustomRenderPass::CustomRenderPass()
    : GroundMaskPass(kTarget), visibilitySecond(kMaxInstances, 0.0f) {}

void SecondMaskRender::CustomRenderPass::DrawCells(engine::CommandBuffer& cmd, CellBatchInputs inputs) {
    const auto& cells = SecondMaskRender::_cells().cells();
    static const int visibilityId = engine::PropertyToID("_Visibility");
    static const int visibilitySecondId = engine::PropertyToID("_VisibilitySecond");
    // Built before the callback below writes any value, so the entries have to refer to the two
    // vectors, which must not be resized during the batch.
    const InstanceArray arrays[] = {{visibilityId, visibility}, {visibilitySecondId, visibilitySecond}};
    inputs.arrays = arrays;
    RunCellBatch(
        cmd, inputs, static_cast<int>(cells.size()), [&](int i) { return cells[i]->TransformMatrix(); },
        [&](int i, int slot) {
            // i is the cell's index in the registry and slot its place in the batch; if cell 1 is
            // skipped, cell 2 lands in slot 1. Both values must use the slot of the cell's matrix.
            visibility[slot] = cells[i]->Visibility();
            visibilitySecond[slot] = cells[i]->SecondLayerVisibility();
        });
}

CellRegistry<SecondGridCell>& SecondMaskRender::_cells() {
    static CellRegistry<SecondGridCell> cells;
    return cells;
}

std::unique_ptr<SecondMaskRender> SecondMaskRender::FromData(const engine::RendererFeatureData& data) {
    return MaskFeatureFromData<SecondMaskRender>(data);
}

void SecondMaskRender::Create() {
    m_ScriptablePass = MakeMaskPass<CustomRenderPass>(settings);
}

void SecondMaskRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
