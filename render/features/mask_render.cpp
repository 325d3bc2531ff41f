#include "render/features/mask_render.h"

#include "engine/application.h"
#include "engine/graphics/scriptable_renderer.h"
#include "engine/graphics/shader_ids.h"
#include "render/features/cell_quad.h"
#include "render/features/feature_settings.h"

namespace render {
namespace {

const GroundMaskSpec kSpec{"MaskRender", "maskRenderTarget", 2, engine::RenderTextureFormat::R8,
                           "_Mask",      "MaskMatrixVP"};

}  // namespace

MaskRender::CustomRenderPass::CustomRenderPass() : GroundMaskPass(kSpec) {}

void MaskRender::CustomRenderPass::DrawCells(engine::CommandBuffer& cmd, CellBatchInputs inputs) {
    const auto& cells = MaskRender::_cells().cells();
    static const int visibilityId = engine::PropertyToID("_Visibility");
    const InstanceArray arrays[] = {{visibilityId, visibility}};
    inputs.arrays = arrays;
    RunCellBatch(
        cmd, inputs, static_cast<int>(cells.size()), [&](int i) { return cells[i]->TransformMatrix(); },
        [&](int i, int slot) { visibility[slot] = cells[i]->Visibility(); });
}

CellRegistry<GridCell>& MaskRender::_cells() {
    static CellRegistry<GridCell> cells;
    return cells;
}

std::unique_ptr<MaskRender> MaskRender::FromData(const engine::RendererFeatureData& data) {
    auto feature = std::make_unique<MaskRender>();
    feature->name = data.name;
    feature->isActive = data.active;
    ReadSetting(data.settings, "renderPassEvent", feature->settings.renderPassEvent);
    ReadSetting(data.settings, "maskMeshMultiplier", feature->settings.maskMeshMultiplier);
    ReadSetting(data.settings, "useMask", feature->settings.useMask);
    feature->settings.maskMaterial = data.MaterialOf("maskMaterial");
    return feature;
}

void MaskRender::Create() {
    auto pass = std::make_unique<CustomRenderPass>();
    const float m = settings.maskMeshMultiplier;
    pass->maskMesh = BuildCellQuad(m);
    pass->cellSize = m;
    pass->maskMaterial = settings.maskMaterial;
    pass->useMask = engine::Application::isEditor() ? settings.useMask : true;
    pass->renderPassEvent = settings.renderPassEvent;
    m_ScriptablePass = std::move(pass);
}

void MaskRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
