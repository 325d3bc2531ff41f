/*
 * Create copies the settings into a new pass, and AddRenderPasses enqueues it each frame once the
 * blur name and the material have been checked. The pass then claims two temporary targets in
 * Configure, records the blur chain between them in Execute and releases them in FrameCleanup. The
 * set of enabled names is one static shared by all instances.
 */
#include "render/features/kawase_blur.h"

#include <algorithm>
#include <stdexcept>

#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "render/features/feature_settings.h"
#include "render/features/kawase_chain.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

KawaseBlur::CustomRenderPass::CustomRenderPass()
    : engine::ScriptableRenderPass("KawaseBlur"), profilerTag("KawaseBlur") {}

void KawaseBlur::CustomRenderPass::Configure(engine::CommandBuffer& cmd,
                                             const engine::RenderTextureDescriptor& descriptor) {
    // Create keeps downsample at 1 or more, so this never divides by zero. A quotient of 0, such
    // as 5 / 8, is raised to 1 inside ClaimKawaseTargets.
    ClaimKawaseTargets(cmd, descriptor.width / downsample, descriptor.height / downsample, tmpId1, tmpId2);
}

void KawaseBlur::CustomRenderPass::Execute(engine::ScriptableRenderContext& context, engine::RenderingData&) {
    PooledCommandBuffer cmd(profilerTag);
    // The ids go in by address because the chain exchanges them as it runs; Configure sets them
    // afresh.
    RecordKawaseChain(*cmd, {source, &tmpId1, &tmpId2, passes, blurMaterial, copyToFramebuffer, &targetName});
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
}

void KawaseBlur::CustomRenderPass::FrameCleanup(engine::CommandBuffer& cmd) {
    // The chain may have exchanged the ids, but together they still name both targets, so the
    // order of release does not matter.
    cmd.ReleaseTemporaryRT(tmpId1);
    cmd.ReleaseTemporaryRT(tmpId2);
}

std::shared_ptr<StringSet>& KawaseBlur::EnabledSet() {
    static std::shared_ptr<StringSet> set = std::make_shared<StringSet>();
    return set;
}

void KawaseBlur::SetEnabled(std::shared_ptr<StringSet> set) {
    // Enabled() dereferences the pointer unchecked, so a null set must be refused here.
    if (!set) throw std::invalid_argument("KawaseBlur.Enabled must be a set of names, not nil");
    // A reference taken earlier from Enabled() still means the old set, so fetch it again after a
    // replacement.
    EnabledSet() = std::move(set);
}

std::unique_ptr<KawaseBlur> KawaseBlur::FromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<KawaseBlur>(data);
    auto& s = feature->settings;
    ReadSetting(data.settings, "renderPassEvent", s.renderPassEvent);
    ReadSetting(data.settings, "blurPasses", s.blurPasses);
    ReadSetting(data.settings, "downsample", s.downsample);
    ReadSetting(data.settings, "copyToFramebuffer", s.copyToFramebuffer);
    ReadSetting(data.settings, "targetName", s.targetName);
    ReadSetting(data.settings, "blurName", s.blurName);
    s.blurMaterial = data.MaterialOf("blurMaterial");
    return feature;
}

void KawaseBlur::Create() {
    // The pass holds copies, so later changes to these settings need another Create; blurName is
    // read from the settings every frame.
    auto pass = std::make_shared<CustomRenderPass>();
    pass->blurMaterial = settings.blurMaterial;
    pass->passes = std::max(1, settings.blurPasses);
    pass->downsample = std::max(1, settings.downsample);
    pass->copyToFramebuffer = settings.copyToFramebuffer;
    pass->targetName = settings.targetName;
    pass->renderPassEvent = settings.renderPassEvent;
    m_ScriptablePass = std::move(pass);
}

void KawaseBlur::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    if (!m_ScriptablePass) throw std::logic_error("KawaseBlur: AddRenderPasses before Create");
    // Tested before the material, so a blur that is switched off never reaches the material guard.
    if (!Enabled().Contains(settings.blurName)) return;
    if (!guard_.Present(m_ScriptablePass->blurMaterial, "KawaseBlur", "blurMaterial")) return;
    m_ScriptablePass->source = renderer.cameraColorTarget();
    renderer.EnqueuePass(m_ScriptablePass);
}

}  // namespace render
