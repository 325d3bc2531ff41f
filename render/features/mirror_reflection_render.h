// MirrorReflectionRender: the renderer feature that draws the reflection of the objects on its
// reflection layers in a flat mirror plane into a half-size texture, published as
// "_mirrorReflectionTexture". The mirror surfaces (its mirror layers) mark the stencil through their
// "PlanarReflectionStencil" pass; reflected objects are drawn only where stencil bit 3 is set, seen
// through the camera's view reflected about the plane, with the plane as an oblique near plane.
//
// Off until code loaded at run time sets the class-wide Enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/render_context.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"
#include "engine/graphics/shader_ids.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace render {

struct MirrorReflectionRenderSettings {
    // Used as given, not normalised.
    engine::Vector3 planeNormal{0, 1, 0};
    engine::Vector3 planePos{0, 0, 0};
    // Moves the plane along planeNormal.
    float offset = 0;
    std::uint32_t mirrorlayerMask = 0;
    std::uint32_t reflectionlayerMask = 0;
};

class MirrorReflectionRender : public engine::ScriptableRendererFeature {
  public:
    static inline bool Enabled = false;

    class CustomRenderPass : public engine::ScriptableRenderPass {
      public:
        // The stencil value the mirror surfaces' pass writes and the reflection tests.
        static constexpr int kStencilReference = 8;
        // How far behind the mirror plane the reflected view's near plane lies, in world units.
        static constexpr float kClipPlaneSlack = 0.01f;

        CustomRenderPass(std::uint32_t mirrorLayerMask, std::uint32_t reflectionLayerMask,
                         std::string profilerTag);

        void FrameCleanup(engine::CommandBuffer& cmd) override;
        void Configure(engine::CommandBuffer& cmd,
                       const engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
        void Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) override;

        // The reflection about the plane n·x = n·p + offset (for a unit n).
        engine::Matrix4x4 GetMirrorMatrix() const;
        // The plane, in the camera's own view space, of the point shifted as the pass shifts it; (0, 0, 0, 0)
        // for a zero normal.
        engine::Vector4 GetMirrorPlane(const engine::CameraData& cameraData) const;
        // The near clip plane of the reflected view: the mirror plane with its kept side where the
        // reflected objects stand, moved kClipPlaneSlack behind the mirror so that the mirror surfaces
        // in the plane are kept; (0, 0, 0, 0) for a zero normal.
        engine::Vector4 ReflectedClipPlane(const engine::CameraData& cameraData) const;

        engine::Vector3 position;
        engine::Vector3 normal;
        float offset = 0;
        std::string profilerTag;
        int mirrorReflectionRenderTargetID = 0;
        engine::RenderTargetIdentifier mirrorReflectionRenderTarget;
        std::vector<engine::ShaderTagId> m_ShaderTagIdList;
        std::vector<engine::ShaderTagId> m_StencilShaderTagIdList;
        engine::FilteringSettings m_MirrorFilteringSettings;
        engine::FilteringSettings m_ReflectionFilteringSettings;
        engine::RenderStateBlock m_ReflectionRenderStateBlock;
    };

    static std::unique_ptr<MirrorReflectionRender> FromData(const engine::RendererFeatureData& data);

    void Create() override;
    void AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData& renderingData) override;

    MirrorReflectionRenderSettings settings;
    CustomRenderPass* pass() const { return m_ScriptablePass.get(); }

  private:
    std::unique_ptr<CustomRenderPass> m_ScriptablePass;
};

}  // namespace render
