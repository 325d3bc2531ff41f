/*
 * Renders light objects into a temporary square colour target from a view fitted to the camera's
 * ground footprint. FromData fills the settings, Create copies them into a new pass, and
 * AddRenderPasses enqueues that pass, so a setting changed later has no effect until Create runs
 * again. For each frame, Configure takes and publishes the target, Execute draws between two view
 * switches, and FrameCleanup releases the target by the ID that Configure stored.
 */
#include "render/features/vandrel_light_render.h"

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/feature_settings.h"
#include "render/features/ground_footprint_projection.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

// The base is initialised before the members, so it gets its copy of tag before the move empties
// it.
VandrelLightRender::CustomRenderPass::CustomRenderPass(std::string tag)
    : engine::ScriptableRenderPass(tag), profilerTag(std::move(tag)), lightShaderTagId("VandrelLight") {}

void VandrelLightRender::CustomRenderPass::Configure(engine::CommandBuffer& cmd,
                                                     const engine::RenderTextureDescriptor&) {
    lightRenderTargetID = engine::PropertyToID("vandrelLightRenderTarget");
    cmd.GetTemporaryRT(lightRenderTargetID, kLightMapSize, kLightMapSize, 0, engine::FilterMode::Bilinear,
                       engine::RenderTextureFormat::ARGB32);
    cmd.SetGlobalTexture("_lightTexture", lightRenderTargetID);
    lightRenderTarget = engine::RenderTargetIdentifier(lightRenderTargetID);
    ConfigureTarget(lightRenderTarget);
    // Opaque black, so places that no light object covers read as unlit.
    ConfigureClear(engine::ClearFlag::All, engine::Color(0, 0, 0, 1));
}

void VandrelLightRender::CustomRenderPass::Execute(engine::ScriptableRenderContext& context,
                                                   engine::RenderingData& renderingData) {
    PooledCommandBuffer cmd(profilerTag);
    const engine::CameraData& cameraData = renderingData.cameraData;
    const GroundFootprint footprint =
        GroundFootprintProjection(*cameraData.camera, cameraData.IsCameraProjectionMatrixFlipped());
    cmd->SetViewProjectionMatrices(footprint.view, footprint.projection);
    cmd->SetGlobalMatrix("VandrelLightMatrixVP", footprint.viewProjection);
    // DrawRenderers goes straight to the context, so the footprint matrices must be submitted
    // before it. Clearing the buffer afterwards keeps the second submission from replaying them.
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();

    const engine::DrawingSettings drawing(lightShaderTagId, engine::SortingCriteria::QuantizedFrontToBack);
    const engine::FilteringSettings filtering(engine::RenderQueueRange::opaque(),
                                              static_cast<std::uint32_t>(lightingLayer), 0xFFFFFFFFu, false);
    context.DrawRenderers(renderingData.cullResults, drawing, filtering);

    // Puts the camera's matrices back; without this, later passes would draw from the footprint
    // view.
    cmd->SetViewProjectionMatrices(cameraData.GetViewMatrix(), cameraData.GetGPUProjectionMatrix());
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
}

void VandrelLightRender::CustomRenderPass::FrameCleanup(engine::CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(lightRenderTargetID);
}

std::unique_ptr<VandrelLightRender> VandrelLightRender::FromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<VandrelLightRender>(data);
    ReadSetting(data.settings, "renderPassEvent", feature->settings.renderPassEvent);
    ReadSetting(data.settings, "lightingLayer", feature->settings.lightingLayer);
    return feature;
}

void VandrelLightRender::Create() {
    m_ScriptablePass = std::make_unique<CustomRenderPass>("VandrelLightRender");
    // A mask with bit 31 set turns negative here, and Execute's cast back restores it: 0xFFFFFFFF
    // becomes -1, then 0xFFFFFFFF again.
    m_ScriptablePass->lightingLayer = static_cast<std::int32_t>(settings.lightingLayer);
    m_ScriptablePass->renderPassEvent = settings.renderPassEvent;
}

void VandrelLightRender::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    // The renderer gets a plain pointer; the feature keeps ownership, and another Create destroys
    // this pass.
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
