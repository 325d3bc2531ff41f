#include "render/features/mirror_reflection_render.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/feature_settings.h"
#include "render/features/ordinary_pass_tags.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

using engine::Vector3;
using engine::Vector4;

MirrorReflectionRender::CustomRenderPass::CustomRenderPass(std::uint32_t mirrorLayerMask,
                                                           std::uint32_t reflectionLayerMask, std::string tag)
    : engine::ScriptableRenderPass(tag),
      profilerTag(std::move(tag)),
      m_ShaderTagIdList(OrdinaryPassTags()),
      m_StencilShaderTagIdList{engine::ShaderTagId("PlanarReflectionStencil")},
      m_MirrorFilteringSettings(engine::RenderQueueRange::opaque(), mirrorLayerMask, 0xFFFFFFFFu, false),
      m_ReflectionFilteringSettings(engine::RenderQueueRange::opaque(), reflectionLayerMask, 0xFFFFFFFFu,
                                    false) {
    // Reflected objects land only on pixels whose stencil has bit 3, which the mirror surfaces set.
    m_ReflectionRenderStateBlock.mask = engine::RenderStateBlock::kStencil;
    m_ReflectionRenderStateBlock.stencilState =
        engine::StencilState::Both(engine::CompareFunction::Equal, engine::StencilOp::Keep,
                                   engine::StencilOp::Keep, engine::StencilOp::Keep, kStencilReference, 255);
    m_ReflectionRenderStateBlock.stencilReference = kStencilReference;
}

void MirrorReflectionRender::CustomRenderPass::Configure(engine::CommandBuffer& cmd,
                                                         const engine::RenderTextureDescriptor& camera) {
    mirrorReflectionRenderTargetID = engine::PropertyToID("_mirrorReflectionRenderTarget");
    // Half the camera's size; a side of one pixel keeps one.
    engine::RenderTextureDescriptor descriptor(std::max(camera.width / 2, 1), std::max(camera.height / 2, 1),
                                               engine::RenderTextureFormat::Default, 24);
    descriptor.stencilBits = 8;
    descriptor.filterMode = engine::FilterMode::Bilinear;
    cmd.GetTemporaryRT(mirrorReflectionRenderTargetID, descriptor);
    mirrorReflectionRenderTarget = engine::RenderTargetIdentifier(mirrorReflectionRenderTargetID);
    cmd.SetGlobalTexture("_mirrorReflectionTexture", mirrorReflectionRenderTarget);
    ConfigureTarget(mirrorReflectionRenderTarget);
    ConfigureClear(engine::ClearFlag::All, engine::Color(0, 0, 0, 1));
}

engine::Matrix4x4 MirrorReflectionRender::CustomRenderPass::GetMirrorMatrix() const {
    const Vector3 n = normal;
    const float d = -Vector3::Dot(n, position) - offset;
    engine::Matrix4x4 m;
    m.SetRow(0, {1 - 2 * n.x * n.x, -2 * n.x * n.y, -2 * n.x * n.z, -2 * d * n.x});
    m.SetRow(1, {-2 * n.y * n.x, 1 - 2 * n.y * n.y, -2 * n.y * n.z, -2 * d * n.y});
    m.SetRow(2, {-2 * n.z * n.x, -2 * n.z * n.y, 1 - 2 * n.z * n.z, -2 * d * n.z});
    m.SetRow(3, {0, 0, 0, 1});
    return m;
}

Vector4 MirrorReflectionRender::CustomRenderPass::GetMirrorPlane(const engine::CameraData& cameraData) const {
    const engine::Matrix4x4 view = cameraData.GetViewMatrix();
    // The shift along the world's forward axis is part of where the plane is clipped, whatever the
    // camera looks at.
    const Vector3 q = position + Vector3(0, 0, 1) * -0.1f + normal * offset;
    const Vector3 c = view.MultiplyPoint(q);
    Vector3 m = view.MultiplyVector(normal);
    const float length = m.magnitude();
    m = length > 0.00001f ? m / length : Vector3(0, 0, 0);
    return {m.x, m.y, m.z, -Vector3::Dot(c, m)};
}

Vector4 MirrorReflectionRender::CustomRenderPass::ReflectedClipPlane(
    const engine::CameraData& cameraData) const {
    // GetMirrorPlane is the plane in the camera's own view space. The reflected view maps the plane's
    // points where the camera's view does, but it turns its normal round (its determinant is negative),
    // so in the view the pass draws with, the side the reflected objects stand on is the negative side
    // of that plane: negated, the plane keeps them and clips what lies behind the mirror. The mirror
    // surfaces lie in the plane itself, right on the near plane, where rounding alone decides whether
    // they mark the stencil; the slack keeps them.
    const Vector4 p = GetMirrorPlane(cameraData);
    if (p.x == 0 && p.y == 0 && p.z == 0) return {0, 0, 0, 0};
    return {-p.x, -p.y, -p.z, -p.w + kClipPlaneSlack};
}

void MirrorReflectionRender::CustomRenderPass::Execute(engine::ScriptableRenderContext& context,
                                                       engine::RenderingData& renderingData) {
    const engine::CameraData& cameraData = renderingData.cameraData;
    const engine::DrawingSettings stencilDrawing(m_StencilShaderTagIdList,
                                                 engine::SortingCriteria::CommonOpaque);
    const engine::DrawingSettings reflectionDrawing(m_ShaderTagIdList, engine::SortingCriteria::CommonOpaque);

    PooledCommandBuffer cmd("");
    cmd->BeginSample(profilerTag);
    const engine::Matrix4x4 view = cameraData.GetViewMatrix();
    const engine::Matrix4x4 reflectedView = view * GetMirrorMatrix();
    engine::Matrix4x4 projection = cameraData.GetProjectionMatrix();
    const Vector4 plane = ReflectedClipPlane(cameraData);
    // A zero normal gives no plane: the camera's plain projection.
    const bool usable = std::isfinite(plane.x) && std::isfinite(plane.y) && std::isfinite(plane.z) &&
                        std::isfinite(plane.w) && (plane.x != 0 || plane.y != 0 || plane.z != 0);
    if (usable) projection = engine::Matrix4x4::ObliqueNearPlane(projection, plane);
    const engine::Matrix4x4 deviceProjection =
        engine::GraphicsDevice::GPUProjectionMatrix(projection, cameraData.IsCameraProjectionMatrixFlipped());
    cmd->SetViewProjectionMatrices(reflectedView, deviceProjection);
    // The reflection turns the winding of every face.
    cmd->SetInvertCulling(true);
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();

    context.DrawRenderers(renderingData.cullResults, stencilDrawing, m_MirrorFilteringSettings);
    context.DrawRenderers(renderingData.cullResults, reflectionDrawing, m_ReflectionFilteringSettings,
                          &m_ReflectionRenderStateBlock);

    cmd->SetViewProjectionMatrices(view, cameraData.GetGPUProjectionMatrix());
    cmd->SetInvertCulling(false);
    cmd->EndSample(profilerTag);
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
}

void MirrorReflectionRender::CustomRenderPass::FrameCleanup(engine::CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(mirrorReflectionRenderTargetID);
}

std::unique_ptr<MirrorReflectionRender> MirrorReflectionRender::FromData(
    const engine::RendererFeatureData& data) {
    auto feature = NewFeature<MirrorReflectionRender>(data);
    MirrorReflectionRenderSettings& s = feature->settings;
    ReadSetting(data.settings, "planeNormal", s.planeNormal);
    ReadSetting(data.settings, "planePos", s.planePos);
    ReadSetting(data.settings, "offset", s.offset);
    ReadSetting(data.settings, "mirrorlayerMask", s.mirrorlayerMask);
    ReadSetting(data.settings, "reflectionlayerMask", s.reflectionlayerMask);
    return feature;
}

void MirrorReflectionRender::Create() {
    m_ScriptablePass = std::make_unique<CustomRenderPass>(settings.mirrorlayerMask,
                                                          settings.reflectionlayerMask, "MirrorStencil");
    m_ScriptablePass->position = settings.planePos;
    m_ScriptablePass->normal = settings.planeNormal;
    m_ScriptablePass->offset = settings.offset;
    m_ScriptablePass->renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
}

void MirrorReflectionRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    if (Enabled) renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
