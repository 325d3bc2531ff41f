/*
 * Builds a renderer's features from its data and runs one camera's passes. RenderCamera gathers
 * waiting passes, then those the features enqueue, then the two built-in ones, and sorts them by
 * event. Each pass is configured, bound, cleared and executed in turn; cleanup follows in a second
 * round once all have run. An exception from a pass is logged under its name and the remaining
 * passes still run.
 */
#include "engine/graphics/scriptable_renderer.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/graphics/camera.h"
#include "engine/log.h"

namespace engine {
namespace {

// Rethrows the exception being handled to read its message, so it must be called from inside a
// catch block; with no exception in flight, the bare throw would end the process.
void Failed(const ScriptableRenderPass& pass, const char* step) {
    try {
        throw;
    } catch (const std::exception& e) {
        Debug::LogError("Render pass '" + pass.passName() + "' failed in " + step + ": " + e.what());
    } catch (...) {
        Debug::LogError("Render pass '" + pass.passName() + "' failed in " + step);
    }
}

}  // namespace

DrawObjectsPass::DrawObjectsPass(std::string name, bool opaque, RenderPassEvent event)
    : ScriptableRenderPass(std::move(name)), opaque_(opaque) {
    renderPassEvent = event;
}

void DrawObjectsPass::Execute(ScriptableRenderContext& context, RenderingData& renderingData) {
    const DrawingSettings drawing({PassTags::DefaultUnlit(), PassTags::Forward(), PassTags::ForwardOnly()},
                                  opaque_ ? SortingCriteria::CommonOpaque : SortingCriteria::CommonTransparent);
    // The two ranges meet without overlap: opaque ends at kGeometryLast and transparent starts one
    // above it, so the two built-in passes do not draw the same queue twice.
    const FilteringSettings filtering(opaque_ ? RenderQueueRange::opaque() : RenderQueueRange::transparent(),
                                      renderingData.cameraData.camera->cullingMask);
    context.DrawRenderers(renderingData.cullResults, drawing, filtering);
}

ScriptableRenderer::ScriptableRenderer()
    : opaque_("DrawOpaqueObjects", true, RenderPassEvent::BeforeRenderingOpaques),
      transparent_("DrawTransparentObjects", false, RenderPassEvent::BeforeRenderingTransparents) {}

ScriptableRenderer::ScriptableRenderer(const RendererData& data) : ScriptableRenderer() {
    for (const auto& entry : data.features()) {
        std::unique_ptr<ScriptableRendererFeature> feature;
        // A failing entry is logged and skipped, so the features after it are still created.
        try {
            feature = RendererFeatureTypes::Create(entry);
            if (!feature) {
                Debug::LogError("Renderer " + data.name() + " names the unknown feature type " + entry.type);
                continue;
            }
            // Set before AddFeature, which calls Create, so Create can already read both. An
            // inactive feature is created too; RenderCamera skips it.
            feature->name = entry.name;
            feature->isActive = entry.active;
            AddFeature(std::move(feature));
        } catch (const std::exception& e) {
            Debug::LogError("Renderer feature " + entry.name + " of " + data.name() + " was not created: " + e.what());
        }
    }
}

ScriptableRendererFeature& ScriptableRenderer::AddFeature(std::unique_ptr<ScriptableRendererFeature> feature) {
    if (!feature) throw std::invalid_argument("AddFeature needs a feature");
    // Create runs before the feature is stored, so if it throws, the list is unchanged.
    feature->Create();
    features_.push_back(std::move(feature));
    return *features_.back();
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
    // During AddRenderPasses a pass joins the current camera's queue; between cameras it waits in
    // pending_. The pointer is not owned: the caller keeps the pass alive until its FrameCleanup
    // has run.
    if (pass) (inCamera_ ? queue_ : pending_).push_back(pass);
}

void ScriptableRenderer::EnqueuePass(std::shared_ptr<ScriptableRenderPass> pass) {
    if (!pass) return;
    EnqueuePass(pass.get());
    // The queues hold raw pointers; this reference keeps the pass alive until the camera is
    // finished or the waiting passes are dropped.
    held_.push_back(std::move(pass));
}

void ScriptableRenderer::DropPendingPasses() {
    pending_.clear();
    held_.clear();
}

void ScriptableRenderer::TakePendingPasses(ScriptableRenderer& from) {
    // Taking from itself would insert a vector into itself and then clear it, losing the passes.
    if (&from == this) return;
    pending_.insert(pending_.end(), from.pending_.begin(), from.pending_.end());
    std::move(from.held_.begin(), from.held_.end(), std::back_inserter(held_));
    from.pending_.clear();
    from.held_.clear();
}

void ScriptableRenderer::RenderCamera(ScriptableRenderContext& context, RenderingData& renderingData) {
    queue_.clear();
    // The waiting passes become the head of the queue, and pending_ is left empty for the next
    // camera.
    queue_.swap(pending_);
    inCamera_ = true;
    renderingData.renderer = this;
    for (const auto& feature : features_) {
        if (!feature->isActive) continue;
        // Passes the feature enqueued before throwing stay in the queue.
        try {
            feature->AddRenderPasses(*this, renderingData);
        } catch (const std::exception& e) {
            Debug::LogError("Renderer feature " + feature->name + " failed in AddRenderPasses: " + e.what());
        }
    }
    // The built-in passes come after the features' passes of their events.
    queue_.push_back(&opaque_);
    queue_.push_back(&transparent_);
    // Stability keeps enqueue order within an event: a waiting pass at 250, a feature pass at 250
    // and the built-in opaque pass at 250 run in that order, ahead of a feature pass at 300.
    std::stable_sort(queue_.begin(), queue_.end(), [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
        return static_cast<int>(a->renderPassEvent) < static_cast<int>(b->renderPassEvent);
    });

    const RenderTextureDescriptor& descriptor = renderingData.cameraData.cameraTargetDescriptor;
    for (ScriptableRenderPass* pass : queue_) {
        context.SetCurrentPass(pass->passName());
        CommandBufferPool::SetHolder(pass->passName());
        context.Append(record::BeginPass{pass->passName(), static_cast<int>(pass->renderPassEvent),
                                         pass->useNativeRenderPass()});
        pass->ResetTarget();
        const char* step = "Configure";
        try {
            configure_.Clear();
            pass->Configure(configure_, descriptor);
            // Runs before the target is bound, because the pass may bind a temporary target that
            // these commands claim.
            context.ExecuteCommandBuffer(configure_);
            configure_.Clear();
            step = "binding its target";
            if (pass->overridesCameraTarget()) {
                context.BindTarget(pass->colorAttachment(), pass->depthAttachment());
            } else {
                context.BindTarget(context.cameraTarget(), TargetRef{});
            }
            const ClearFlag clear = pass->clearFlag();
            if (clear != ClearFlag::None) {
                // Comes after the bind so that it applies to the pass's own target. DepthStencil
                // (6) gives colour false, depth true and stencil true.
                context.Append(record::Clear{HasFlag(clear, ClearFlag::Color), HasFlag(clear, ClearFlag::Depth),
                                             HasFlag(clear, ClearFlag::Stencil), pass->clearColor(), 1.0f});
            }
            step = "Execute";
            pass->Execute(context, renderingData);
        } catch (...) {
            // The pass's remaining steps are skipped, and commands left from a failed Configure
            // are discarded so the next pass does not inherit them.
            configure_.Clear();
            Failed(*pass, step);
        }
    }
    // A separate round, so a target claimed by one pass can still be read by later ones. Passes
    // that failed are cleaned up as well, which releases what they had claimed.
    for (ScriptableRenderPass* pass : queue_) {
        context.SetCurrentPass(pass->passName());
        CommandBufferPool::SetHolder(pass->passName());
        try {
            cleanup_.Clear();
            pass->FrameCleanup(cleanup_);
            context.ExecuteCommandBuffer(cleanup_);
            cleanup_.Clear();
        } catch (...) {
            cleanup_.Clear();
            Failed(*pass, "FrameCleanup");
        }
    }
    context.SetCurrentPass({});
    CommandBufferPool::SetHolder({});
    // From here on, enqueued passes wait for the next camera.
    inCamera_ = false;
    // Everything held has run.
    held_.clear();
}

}  // namespace engine
