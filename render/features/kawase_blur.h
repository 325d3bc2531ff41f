// KawaseBlur: the renderer feature that blurs the camera colour with the Kawase chain, at the camera
// size divided by a whole number, after transparent objects. It runs only while its blur name is in
// the class-wide set `Enabled`, which scripts change; the result replaces the camera colour or is
// published as a global texture.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/material.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "render/features/missing_material.h"
#include "render/features/string_set.h"

namespace render {

class KawaseBlur : public engine::ScriptableRendererFeature {
  public:
    struct KawaseBlurSettings {
        engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::AfterRenderingTransparents;
        std::shared_ptr<engine::Material> blurMaterial;
        int blurPasses = 1;
        int downsample = 1;
        bool copyToFramebuffer = false;
        std::string targetName = "_blurTexture";
        std::string blurName = "";
    };

    class CustomRenderPass : public engine::ScriptableRenderPass {
      public:
        CustomRenderPass();
        void FrameCleanup(engine::CommandBuffer& cmd) override;
        void Configure(engine::CommandBuffer& cmd,
                       const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;
        void Setup(engine::RenderTargetIdentifier s) { source = std::move(s); }

        std::shared_ptr<engine::Material> blurMaterial;
        // At least 1 each (a setting below 1 counts as 1).
        int passes = 1;
        int downsample = 1;
        bool copyToFramebuffer = false;
        std::string targetName;
        std::string profilerTag;
        int tmpId1 = 0;
        int tmpId2 = 0;
        engine::RenderTargetIdentifier source;
    };

    static std::unique_ptr<KawaseBlur> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    // Enqueues the pass only while `Enabled` holds the settings' blurName. Throws std::logic_error
    // before the first Create (a script's feature).
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    // The class-wide set of blur names that run; empty at start. Scripts may replace it, never with none.
    static StringSet& Enabled() { return *EnabledSet(); }
    static std::shared_ptr<StringSet> GetEnabled() { return EnabledSet(); }
    // Throws std::invalid_argument for none.
    static void SetEnabled(std::shared_ptr<StringSet> set);

    KawaseBlurSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    static std::shared_ptr<StringSet>& EnabledSet();

    // Shared with the renderer while enqueued: a script may drop the feature, or create it anew,
    // before its pass has run.
    std::shared_ptr<CustomRenderPass> m_ScriptablePass;
    MissingMaterialGuard guard_;
};

}  // namespace render
