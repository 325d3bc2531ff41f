/*
 * Blurs the camera colour by copying it into a smaller temporary buffer and drawing it back
 * through a material. FromData fills the settings, Create builds the pass from them, and
 * AddRenderPasses hands the pass the camera target and enqueues it. Within the pass, Configure
 * sizes and requests the buffer, Execute records both blits, and FrameCleanup releases it. The
 * radius, iteration count and scaling are class-wide, so a change reaches the pass without another
 * Create.
 */
#include "render/features/bokeh_blur.h"

#include <cmath>
#include <stdexcept>

#include "engine/graphics/render_context.h"
#include "engine/graphics/scriptable_renderer.h"
#include "engine/graphics/shader_ids.h"
#include "engine/graphics/texture.h"
#include "engine/log.h"
#include "render/features/feature_settings.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

int BokehBlur::ShaderIDs::GoldenRot() {
    static const int id = engine::PropertyToID("_GoldenRot");
    return id;
}
int BokehBlur::ShaderIDs::Params() {
    static const int id = engine::PropertyToID("_Params");
    return id;
}
int BokehBlur::ShaderIDs::BufferRT1() {
    static const int id = engine::PropertyToID("_BufferRT1");
    return id;
}

// A side of 1079 at scaling 2 gives 539.5 and so 539; a side of 1 gives 0.5, which is raised to 1.
std::optional<std::int32_t> BokehBlur::BufferSide(int side, float scaling) {
    if (!std::isfinite(scaling) || !(scaling > 0)) return std::nullopt;
    const float q = static_cast<float>(side) / scaling;
    // q is not NaN here; an infinite or huge quotient stops at the largest side.
    if (!(q >= 1)) return 1;
    // Checked before the cast, because converting a float beyond the integer range is undefined.
    if (q >= static_cast<float>(engine::Texture::kMaxSize)) return engine::Texture::kMaxSize;
    return static_cast<std::int32_t>(q);
}

BokehBlur::CustomRenderPass::CustomRenderPass()
    : engine::ScriptableRenderPass("BokehBlur"),
      mGoldenRot(-0.7373688f, 0.6754904f, -0.6754904f, -0.7373688f),
      profilerTag("BokehBlur") {}

void BokehBlur::CustomRenderPass::Configure(engine::CommandBuffer& cmd,
                                            const engine::RenderTextureDescriptor& descriptor) {
    // The scaling may have changed since AddRenderPasses checked it; an unusable value then falls
    // back to one pixel. Both sides are at least 1, which Execute relies on when it divides by
    // them.
    RTWidth = BufferSide(descriptor.width, BokehBlur::RTDownScaling).value_or(1);
    RTHeight = BufferSide(descriptor.height, BokehBlur::RTDownScaling).value_or(1);
    cmd.GetTemporaryRT(ShaderIDs::BufferRT1(), RTWidth, RTHeight, 0, engine::FilterMode::Bilinear,
                       engine::RenderTextureFormat::Default);
}

void BokehBlur::CustomRenderPass::Execute(engine::ScriptableRenderContext& context, engine::RenderingData&) {
    PooledCommandBuffer cmd(profilerTag);
    const engine::RenderTargetIdentifier buffer(ShaderIDs::BufferRT1());
    // The copy lets the second blit sample the image while it writes to the source target.
    cmd->Blit(source, buffer);
    blurMaterial->SetVector(ShaderIDs::GoldenRot(), mGoldenRot);
    blurMaterial->SetVector(
        ShaderIDs::Params(),
        engine::Vector4(static_cast<float>(BokehBlur::Iteration), BokehBlur::BlurRadius,
                        1.0f / static_cast<float>(RTWidth), 1.0f / static_cast<float>(RTHeight)));
    cmd->Blit(buffer, source, blurMaterial, 0);
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
}

void BokehBlur::CustomRenderPass::FrameCleanup(engine::CommandBuffer& cmd) {
    // Pairs with the request in Configure, under the same id.
    cmd.ReleaseTemporaryRT(ShaderIDs::BufferRT1());
}

std::unique_ptr<BokehBlur> BokehBlur::FromData(const engine::RendererFeatureData& data) {
    auto feature = NewFeature<BokehBlur>(data);
    auto& s = feature->settings;
    ReadSetting(data.settings, "renderPassEvent", s.renderPassEvent);
    ReadSetting(data.settings, "BlurRadius", s.BlurRadius);
    ReadSetting(data.settings, "Iteration", s.Iteration);
    ReadSetting(data.settings, "RTDownScaling", s.RTDownScaling);
    s.blurMaterial = data.MaterialOf("blurMaterial");
    return feature;
}

void BokehBlur::Create() {
    auto pass = std::make_shared<CustomRenderPass>();
    // The pass keeps this material and event until the next Create; later edits to settings do not
    // reach it.
    pass->blurMaterial = settings.blurMaterial;
    pass->renderPassEvent = settings.renderPassEvent;
    m_ScriptablePass = std::move(pass);
    // With several features, the last one created sets these values for all of them.
    BlurRadius = settings.BlurRadius;
    Iteration = settings.Iteration;
    RTDownScaling = settings.RTDownScaling;
}

void BokehBlur::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
    if (!m_ScriptablePass) throw std::logic_error("BokehBlur: AddRenderPasses before Create");
    if (!guard_.Present(m_ScriptablePass->blurMaterial, "BokehBlur", "blurMaterial")) return;
    // The side of 1 is arbitrary: BufferSide gives none only because of the scaling, so this tests
    // the scaling alone.
    if (!BufferSide(1, RTDownScaling)) {
        if (!reportedScaling_) {
            reportedScaling_ = true;
            engine::Debug::LogWarning("BokehBlur: RTDownScaling " + std::to_string(RTDownScaling) +
                                      " is not a number above 0, so its pass does not run");
        }
        return;
    }
    // A usable scaling rearms the warning, so the next unusable one is logged again.
    reportedScaling_ = false;
    m_ScriptablePass->source = renderer.cameraColorTarget();
    renderer.EnqueuePass(m_ScriptablePass);
}

}  // namespace render
