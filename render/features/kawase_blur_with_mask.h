// KawaseBlurWithMask: the renderer feature that runs the Kawase chain over the camera colour at full
// size after transparent objects, while the class-wide flag `Enabled` (true at start) holds. Its pass
// is enqueued and claims its targets every frame either way.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/material.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "render/features/missing_material.h"

namespace render {

class KawaseBlurWithMask : public engine::ScriptableRendererFeature {
  public:
    struct KawaseBlurWithMaskSettings {
        engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::AfterRenderingTransparents;
        std::shared_ptr<engine::Material> blurMaterial;
        int blurPasses = 1;
        bool copyToFramebuffer = false;
        std::string targetName = "_blurTexture";
    };

    class CustomRenderPass : public engine::ScriptableRenderPass {
      public:
        CustomRenderPass();
        void FrameCleanup(engine::CommandBuffer& cmd) override;
        // Claims both targets at the camera's size and declares T1, then T2, as its target (T2 wins).
        void Configure(engine::CommandBuffer& cmd,
                       const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
        // Nothing, not even a command buffer, while `Enabled` is false.
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;
        void Setup(engine::RenderTargetIdentifier s) { source = std::move(s); }

        std::shared_ptr<engine::Material> blurMaterial;
        // At least 1 (a setting below 1 counts as 1).
        int passes = 1;
        bool copyToFramebuffer = false;
        std::string targetName;
        std::string profilerTag;
        int tmpId1 = 0;
        int tmpId2 = 0;
        engine::RenderTargetIdentifier source;
    };

    static std::unique_ptr<KawaseBlurWithMask> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    static inline bool Enabled = true;

    KawaseBlurWithMaskSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
    MissingMaterialGuard guard_;
};

}  // namespace render
