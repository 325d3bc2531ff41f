#include "render/features/second_mask_render.h"

#include "engine/application.h"
#include "engine/graphics/scriptable_renderer.h"
#include "engine/graphics/shader_ids.h"
#include "render/features/cell_quad.h"
#include "render/features/feature_settings.h"

namespace render {
namespace {

const GroundMaskSpec kSpec{"SecondMaskRender", "secondMaskRenderTarget", 4, engine::RenderTextureFormat::RG16,
                           "_SecondMask",      "SencondMaskMatrixVP"};

}  // namespace

SecondMaskRender::CustomRenderPass::CustomRenderPass()
    : GroundMaskPass(kSpec), visibilitySecond(kMaxInstances, 0.0f) {}

void SecondMaskRender::CustomRenderPass::DrawCells(engine::CommandBuffer& cmd, CellBatchInputs inputs) {
    const auto& cells = SecondMaskRender::_cells().cells();
    static const int visibilityId = engine::PropertyToID("_Visibility");
    static const int visibilitySecondId = engine::PropertyToID("_VisibilitySecond");
    const InstanceArray arrays[] = {{visibilityId, visibility}, {visibilitySecondId, visibilitySecond}};
    inputs.arrays = arrays;
    RunCellBatch(
        cmd, inputs, static_cast<int>(cells.size()), [&](int i) { return cells[i]->TransformMatrix(); },
        [&](int i, int slot) {
            visibility[slot] = cells[i]->Visibility();
            visibilitySecond[slot] = cells[i]->SecondLayerVisibility();
        });
}

CellRegistry<SecondGridCell>& SecondMaskRender::_cells() {
    static CellRegistry<SecondGridCell> cells;
    return cells;
}

std::unique_ptr<SecondMaskRender> SecondMaskRender::FromData(const engine::RendererFeatureData& data) {
    auto feature = std::make_unique<SecondMaskRender>();
    feature->name = data.name;
    feature->isActive = data.active;
    ReadSetting(data.settings, "renderPassEvent", feature->settings.renderPassEvent);
    ReadSetting(data.settings, "maskMeshMultiplier", feature->settings.maskMeshMultiplier);
    ReadSetting(data.settings, "useMask", feature->settings.useMask);
    feature->settings.maskMaterial = data.MaterialOf("maskMaterial");
    return feature;
}

void SecondMaskRender::Create() {
    auto pass = std::make_unique<CustomRenderPass>();
    const float m = settings.maskMeshMultiplier;
    pass->maskMesh = BuildCellQuad(m);
    pass->cellSize = m;
    pass->maskMaterial = settings.maskMaterial;
    pass->useMask = engine::Application::isEditor() ? settings.useMask : true;
    pass->renderPassEvent = settings.renderPassEvent;
    m_ScriptablePass = std::move(pass);
}

void SecondMaskRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
