// RenderNormalToScreenSpace: the renderer feature that draws, for every camera and frame, the surfaces
// on its terrain layers and then those on its footprint layers through their "RenderNormal" pass into
// a full-size target, published as "_TerrainScreenSpaceNormalWS": per screen pixel, the world-space
// normal those passes write (cleared to (0, 1, 0, 1), straight up, where nothing is drawn).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/graphics/render_pass.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "engine/graphics/shader_ids.h"

namespace render {

class RenderNormalToScreenSpace : public engine::ScriptableRendererFeature {
  public:
    struct Settings {
        std::uint32_t terrainLayerMask = 0;
        std::uint32_t footprintLayerMask = 0;
    };

    class CustomRenderPass : public engine::ScriptableRenderPass {
      public:
        CustomRenderPass();

        void FrameCleanup(engine::CommandBuffer& cmd) override;
        void Configure(engine::CommandBuffer& cmd,
                       const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

        std::int32_t terrainLayerMask = 0;
        std::int32_t footprintLayerMask = 0;
        int normalRenderTargetID = 0;
        engine::RenderTargetIdentifier normalRenderTarget;
        engine::ShaderTagId normalShaderTagId;
    };

    static std::unique_ptr<RenderNormalToScreenSpace> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    Settings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace render
