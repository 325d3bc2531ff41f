// ScriptableRenderer: renders one camera's frame: its features' passes and the built-in opaque and
// transparent passes, ordered by event (stable, so passes of one event keep their enqueue order), each
// configured, bound, cleared and executed in turn; then FrameCleanup of every enqueued pass, also when
// an earlier step of any pass failed.
#pragma once

#include <memory>
#include <vector>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/render_context.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/renderer_feature.h"

namespace engine {

// The pipeline's built-in pass that draws the visible renderers of one queue range through the
// ordinary pass tags.
class DrawObjectsPass : public ScriptableRenderPass {
  public:
    DrawObjectsPass(std::string name, bool opaque, RenderPassEvent event);
    void Execute(ScriptableRenderContext& context, RenderingData& renderingData) override;

  private:
    bool opaque_;
};

class ScriptableRenderer {
  public:
    ScriptableRenderer();
    // The features the data names, in slot order, each created; an entry of an unknown type, or one
    // whose Create fails, is reported and left out.
    explicit ScriptableRenderer(const RendererData& data);
    ScriptableRenderer(const ScriptableRenderer&) = delete;
    ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;

    // Appends a feature in the next slot and creates it (Create runs here; throws what it throws).
    ScriptableRendererFeature& AddFeature(std::unique_ptr<ScriptableRendererFeature> feature);
    const std::vector<std::unique_ptr<ScriptableRendererFeature>>& rendererFeatures() const { return features_; }

    // For AddRenderPasses: runs the pass in this camera's frame. A pass enqueued twice runs twice.
    // Enqueued between camera frames (a script driving a feature it made), it runs in the next camera's
    // frame only; dropped when the next render step has no camera.
    void EnqueuePass(ScriptableRenderPass* pass);
    // The same, holding the pass until that frame is over: for a pass whose feature may let it go before
    // (one that a script made, and may drop or create anew, before the render step).
    void EnqueuePass(std::shared_ptr<ScriptableRenderPass> pass);
    // Forgets the passes enqueued between camera frames that no camera has run; called at the end of a
    // render step.
    void DropPendingPasses();
    // Takes over the passes enqueued on another renderer between camera frames, for this renderer's
    // next camera frame: the scripts enqueue on the default renderer whichever renderer the next
    // camera renders with.
    void TakePendingPasses(ScriptableRenderer& from);
    // The camera's colour and depth targets, for passes that read or write them.
    RenderTargetIdentifier cameraColorTarget() const { return BuiltinRenderTextureType::CameraTarget; }
    RenderTargetIdentifier cameraDepthTarget() const { return BuiltinRenderTextureType::CameraTarget; }

    // One camera's frame; the context has begun the camera.
    void RenderCamera(ScriptableRenderContext& context, RenderingData& renderingData);

    // The passes of the last camera, in the order they ran.
    const std::vector<ScriptableRenderPass*>& activePasses() const { return queue_; }

  private:
    std::vector<std::unique_ptr<ScriptableRendererFeature>> features_;
    std::vector<ScriptableRenderPass*> queue_;
    std::vector<ScriptableRenderPass*> pending_;  // enqueued between camera frames
    std::vector<std::shared_ptr<ScriptableRenderPass>> held_;
    bool inCamera_ = false;
    DrawObjectsPass opaque_;
    DrawObjectsPass transparent_;
    CommandBuffer configure_{"Configure"};
    CommandBuffer cleanup_{"FrameCleanup"};
};

}  // namespace engine
