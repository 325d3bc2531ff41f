// VandrelLightRender: the renderer feature that draws the scene's light objects (renderers on its
// layers whose shader has a "VandrelLight" pass), seen from the ground-footprint view of the rendered
// camera, into a 1024 × 1024 light map, published as "_lightTexture" with "VandrelLightMatrixVP".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/render_pass.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "engine/graphics/shader_ids.h"

namespace render {

class VandrelLightRender : public engine::ScriptableRendererFeature {
  public:
    struct MaskRenderSettings {
        engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
        // A layer mask's bits: the layers whose renderers are drawn into the light map.
        std::uint32_t lightingLayer = 0;
    };

    class CustomRenderPass : public engine::ScriptableRenderPass {
      public:
        static constexpr int kLightMapSize = 1024;

        explicit CustomRenderPass(std::string profilerTag);

        void FrameCleanup(engine::CommandBuffer& cmd) override;
        void Configure(engine::CommandBuffer& cmd,
                       const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

        std::int32_t lightingLayer = 0;
        std::string profilerTag;
        int lightRenderTargetID = 0;
        engine::RenderTargetIdentifier lightRenderTarget;
        engine::ShaderTagId lightShaderTagId;
    };

    static std::unique_ptr<VandrelLightRender> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    MaskRenderSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace render
