// MaskRender: the renderer feature that draws the registered GridCells, with their visibility, into
// the one-channel ground mask "_Mask" (half the camera target's size), looked up through
// "MaskMatrixVP". Cells come from its class-wide registry, shared by every renderer that carries it.
#pragma once

#include <memory>

#include "engine/graphics/material.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "render/features/cell_registry.h"
#include "render/features/grid_cell.h"
#include "render/features/ground_mask_pass.h"

namespace render {

class MaskRender : public engine::ScriptableRendererFeature {
  public:
    using MaskRenderSettings = GroundMaskSettings;

    class CustomRenderPass : public GroundMaskPass {
      public:
        CustomRenderPass();

      protected:
        void DrawCells(engine::CommandBuffer& cmd, CellBatchInputs inputs) override;
    };

    // Settings at their defaults, then the values of the renderer data's entry.
    static std::unique_ptr<MaskRender> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    static void RegisterCell(std::shared_ptr<GridCell> cell) { _cells().Register(std::move(cell)); }
    static void UnregisterCell(const std::shared_ptr<GridCell>& cell) { _cells().Unregister(cell.get()); }
    static CellRegistry<GridCell>& _cells();

    MaskRenderSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace render
