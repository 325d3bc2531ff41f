/*
 * Renders world-space normals of two layer groups into a temporary texture that shaders read by a
 * global name. Create sets up the pass and AddRenderPasses queues it for each camera. Configure
 * allocates, publishes and clears the target, Execute draws into it, and FrameCleanup releases it,
 * all through the one ID that Configure stores in the pass.
 */
#include "render/features/render_normal_to_screen_space.h"

#include <algorithm>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/feature_settings.h"

namespace render {

RenderNormalToScreenSpace::CustomRenderPass::CustomRenderPass()
    : engine::ScriptableRenderPass("RenderNormalToScreenSpace"), normalShaderTagId("RenderNormal") {}

void RenderNormalToScreenSpace::CustomRenderPass::Configure(engine::CommandBuffer& cmd,
                                                            const engine::RenderTextureDescriptor& camera) {
    normalRenderTargetID = engine::PropertyToID("normalRenderTarget");
    // Only the size comes from the camera; format and depth are the pass's own. The lower bound
    // turns a 0 x 0 camera descriptor into a 1 x 1 target. The 24 depth bits let nearer surfaces
    // hide farther ones within this texture.
    engine::RenderTextureDescriptor descriptor(std::max(camera.width, 1), std::max(camera.height, 1),
                                               engine::RenderTextureFormat::A2B10G10R10, 24);
    descriptor.filterMode = engine::FilterMode::Bilinear;
    cmd.GetTemporaryRT(normalRenderTargetID, descriptor);
    normalRenderTarget = engine::RenderTargetIdentifier(normalRenderTargetID);
    cmd.SetGlobalTexture("_TerrainScreenSpaceNormalWS", normalRenderTarget);
    ConfigureTarget(normalRenderTarget);
    // Clears depth along with colour, as the temporary texture may hold leftovers from an earlier
    // use.
    ConfigureClear(engine::ClearFlag::All, engine::Color(0, 1, 0, 1));
}

void RenderNormalToScreenSpace::CustomRenderPass::Execute(engine::ScriptableRenderContext& context,
                                                          engine::RenderingData& renderingData) {
    // Straight to the context, with the camera's own view and projection: no command buffer.
    const engine::DrawingSettings drawing(normalShaderTagId, engine::SortingCriteria::QuantizedFrontToBack);
    // Terrain goes first, so footprint surfaces are drawn over normals already in the target;
    // swapping the two would change which one is written last.
    for (std::int32_t layers : {terrainLayerMask, footprintLayerMask}) {
        // The cast back to unsigned restores the mask's bits: a mask with only layer 31,
        // 0x80000000, is negative as std::int32_t and becomes 0x80000000 again here.
        const engine::FilteringSettings filtering(engine::RenderQueueRange::opaque(),
                                                  static_cast<std::uint32_t>(layers), 0xFFFFFFFFu, false);
        context.DrawRenderers(renderingData.cullResults, drawing, filtering);
    }
}

void RenderNormalToScreenSpace::CustomRenderPass::FrameCleanup(engine::CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(normalRenderTargetID);
}

std::unique_ptr<RenderNormalToScreenSpace> RenderNormalToScreenSpace::FromData(
    const engine::RendererFeatureData& data) {
    auto feature = NewFeature<RenderNormalToScreenSpace>(data);
    ReadSetting(data.settings, "terrainLayerMask", feature->settings.terrainLayerMask);
    ReadSetting(data.settings, "footprintLayerMask", feature->settings.footprintLayerMask);
    return feature;
}

void RenderNormalToScreenSpace::Create() {
    m_ScriptablePass = std::make_unique<CustomRenderPass>();
    m_ScriptablePass->terrainLayerMask = static_cast<std::int32_t>(settings.terrainLayerMask);
    m_ScriptablePass->footprintLayerMask = static_cast<std::int32_t>(settings.footprintLayerMask);
    // Placed before the opaque objects so that their shaders can already sample the finished
    // normals.
    m_ScriptablePass->renderPassEvent = engine::RenderPassEvent::BeforeRenderingOpaques;
}

void RenderNormalToScreenSpace::AddRenderPasses(engine::ScriptableRenderer& renderer,
                                                engine::RenderingData&) {
    // No material check is needed, because the objects are drawn with their own shaders' pass.
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
