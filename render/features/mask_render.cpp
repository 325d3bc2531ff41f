/*
 * Supplies the cell-specific half of the ground mask: the target's names and format, the
 * class-wide cell registry, and a DrawCells that feeds each cell's matrix and visibility to the
 * batch. Create must run before AddRenderPasses, which enqueues the pass it made.
 */
#include "render/features/mask_render.h"

#include "engine/graphics/scriptable_renderer.h"
#include "engine/graphics/shader_ids.h"

namespace render {
namespace {

const GroundMaskTarget kTarget{"MaskRender", "maskRenderTarget", 2, engine::RenderTextureFormat::R8,
                           "_Mask",      "MaskMatrixVP"};

}  // namespace

MaskRender::CustomRenderPass::CustomRenderPass() : GroundMaskPass(kTarget) {}

void MaskRender::CustomRenderPass::DrawCells(engine::CommandBuffer& cmd, CellBatchInputs inputs) {
    const auto& cells = MaskRender::_cells().cells();
    static const int visibilityId = engine::PropertyToID("_Visibility");
    const InstanceArray arrays[] = {{visibilityId, visibility}};
    inputs.arrays = arrays;
    // Here i indexes the registry and slot the instance array, so slot must stay below
    // kMaxInstances, the size of visibility.
    RunCellBatch(
        cmd, inputs, static_cast<int>(cells.size()), [&](int i) { return cells[i]->TransformMatrix(); },
        [&](int i, int slot) { visibility[slot] = cells[i]->Visibility(); });
}

CellRegistry<GridCell>& MaskRender::_cells() {
    // Built on first use, so cells can register before any feature exists.
    static CellRegistry<GridCell> cells;
    return cells;
}

std::unique_ptr<MaskRender> MaskRender::FromData(const engine::RendererFeatureData& data) {
    return MaskFeatureFromData<MaskRender>(data);
}

void MaskRender::Create() {
    // Replaces any earlier pass; changed settings take effect only through here.
    m_ScriptablePass = MakeMaskPass<CustomRenderPass>(settings);
}

void MaskRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
