/*
 * Create copies the settings into a pass, which AddRenderPasses points at the current camera
 * colour and enqueues if the material guard lets it through. The pass claims two temporary targets
 * in Configure, blurs through them in Execute and releases them in FrameCleanup. Create must run
 * before AddRenderPasses, which uses the pass directly.
 */
#include "render/features/kawase_blur_with_mask.h"

#include <algorithm>

#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/feature_settings.h"
#include "render/features/kawase_chain.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

KawaseBlurWithMask::CustomRenderPass::CustomRenderPass()
    : engine::ScriptableRenderPass("KawaseBlurWithMask"), profilerTag("KawaseBlurWithMask") {}

void KawaseBlurWithMask::CustomRenderPass::Configure(engine::CommandBuffer& cmd,
                                                     const engine::RenderTextureDescriptor& descriptor) {
    ClaimKawaseTargets(cmd, descriptor.width, descriptor.height, tmpId1, tmpId2);
    ConfigureTarget(engine::RenderTargetIdentifier(tmpId1));
    ConfigureTarget(engine::RenderTargetIdentifier(tmpId2));
}

void KawaseBlurWithMask::CustomRenderPass::Execute(engine::ScriptableRenderContext& context,
                                                   engine::RenderingData&) {
    // The flag is read when the pass runs, not when it is enqueued, so a change between the two
    // counts for the same frame. While it is false, the chain's global texture is not published
    // either.
    if (!KawaseBlurWithMask::Enabled) return;
    PooledCommandBuffer cmd(profilerTag);
    RecordKawaseChain(*cmd, {source, &tmpId1, &tmpId2, passes, blurMaterial, copyToFramebuffer, &targetName});
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
}

void KawaseBlurWithMask::CustomRenderPass::FrameCleanup(engine::CommandBuffer& cmd) {
    // Needed even when Execute returned early, since Configure claims both targets regardless of
    // the flag.
    cmd.ReleaseTemporaryRT(tmpId1);
    cmd.ReleaseTemporaryRT(tmpId2);
}

std::unique_ptr<KawaseBlurWithMask> KawaseBlurWithMask::FromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<KawaseBlurWithMask>(data);
    auto& s = feature->settings;
    ReadSetting(data.settings, "renderPassEvent", s.renderPassEvent);
    ReadSetting(data.settings, "blurPasses", s.blurPasses);
    ReadSetting(data.settings, "copyToFramebuffer", s.copyToFramebuffer);
    ReadSetting(data.settings, "targetName", s.targetName);
    s.blurMaterial = data.MaterialOf("blurMaterial");
    return feature;
}

void KawaseBlurWithMask::Create() {
    auto pass = std::make_unique<CustomRenderPass>();
    pass->blurMaterial = settings.blurMaterial;
    // A setting of 0 or -3 becomes 1, the least the chain accepts.
    pass->passes = std::max(1, settings.blurPasses);
    pass->copyToFramebuffer = settings.copyToFramebuffer;
    pass->targetName = settings.targetName;
    pass->renderPassEvent = settings.renderPassEvent;
    m_ScriptablePass = std::move(pass);
}

void KawaseBlurWithMask::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    // The guard looks at the pass's copy of the material, so one assigned to the settings later
    // counts only after another Create.
    if (!guard_.Present(m_ScriptablePass->blurMaterial, "KawaseBlurWithMask", "blurMaterial")) return;
    m_ScriptablePass->source = renderer.cameraColorTarget();
    // The renderer gets a plain pointer; the feature keeps ownership, so the pass must stay alive
    // until the renderer is done with it.
    renderer.EnqueuePass(m_ScriptablePass.get());
}

}  // namespace render
