// SecondMaskRender: the renderer feature that draws the registered SecondGridCells, with both their
// visibility layers, into the two-channel ground mask "_SecondMask" (a quarter of the camera target's
// size), looked up through "SencondMaskMatrixVP".
#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "render/features/cell_registry.h"
#include "render/features/grid_cell.h"
#include "render/features/ground_mask_pass.h"

namespace render {

class SecondMaskRender : public engine::ScriptableRendererFeature {
  public:
    using SecondMaskRenderSettings = GroundMaskSettings;

    class CustomRenderPass : public GroundMaskPass {
      public:
        CustomRenderPass();
        std::vector<float> visibilitySecond;

      protected:
        void DrawCells(engine::CommandBuffer& cmd, CellBatchInputs inputs) override;
    };

    static std::unique_ptr<SecondMaskRender> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    static void RegisterCell(std::shared_ptr<SecondGridCell> cell) { _cells().Register(std::move(cell)); }
    static void UnregisterCell(const std::shared_ptr<SecondGridCell>& cell) {
        _cells().Unregister(cell.get());
    }
    static CellRegistry<SecondGridCell>& _cells();

    SecondMaskRenderSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace render
