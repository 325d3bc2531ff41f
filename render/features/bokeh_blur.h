// BokehBlur: the renderer feature that blurs the camera colour with a golden-angle bokeh after opaque
// objects: the colour is copied into a buffer the camera size divided by RTDownScaling and drawn back
// through the blur material. Scripts tune it through three class-wide values, which every Create
// overwrites from that feature's settings.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/graphics/material.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "engine/math/vector4.h"
#include "render/features/missing_material.h"

namespace render {

class BokehBlur : public engine::ScriptableRendererFeature {
  public:
    struct BokehBlurSettings {
        engine::RenderPassEvent renderPassEvent = engine::RenderPassEvent::AfterRenderingOpaques;
        std::shared_ptr<engine::Material> blurMaterial;
        float BlurRadius = 1.0f;
        std::int32_t Iteration = 32;
        float RTDownScaling = 2.0f;
    };

    // The shader property ids, looked up once.
    struct ShaderIDs {
        static int GoldenRot();
        static int Params();
        static int BufferRT1();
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
        // The rotation by the golden angle, row by row (cos, sin, -sin, cos).
        engine::Vector4 mGoldenRot;
        std::string profilerTag;
        std::int32_t RTWidth = 0;
        std::int32_t RTHeight = 0;
        engine::RenderTargetIdentifier source;
    };

    // The blur buffer's side: side / scaling as floats, truncated, at least 1 pixel and at most the
    // largest texture side; none for a scaling that is not finite or not above 0.
    static std::optional<std::int32_t> BufferSide(int side, float scaling);

    static std::unique_ptr<BokehBlur> FromData(const engine::RendererFeatureData& data);

    // Also overwrites the class-wide values from the settings.
    void Create() override;
    // Enqueues the pass every frame, unless RTDownScaling is unusable (logged once until it is usable).
    // Throws std::logic_error before the first Create (a script's feature).
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    static inline float BlurRadius = 1.0f;
    static inline std::int32_t Iteration = 32;
    static inline float RTDownScaling = 2.0f;

    BokehBlurSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    // Shared with the renderer while enqueued: a script may drop the feature, or create it anew,
    // before its pass has run.
    std::shared_ptr<CustomRenderPass> m_ScriptablePass;
    MissingMaterialGuard guard_;
    bool reportedScaling_ = false;
};

}  // namespace render
