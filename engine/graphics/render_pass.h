// ScriptableRenderPass: one step of a camera's frame, run at its event: Configure (claims temporary
// targets, declares its target and clear), Execute (records into pooled command buffers or draws
// renderer lists through the context), FrameCleanup (releases what Configure claimed).
#pragma once

#include <string>

#include "engine/graphics/culling.h"
#include "engine/graphics/render_target.h"
#include "engine/graphics/texture.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"

namespace engine {

class Camera;
class CommandBuffer;
class ScriptableRenderContext;
class ScriptableRenderer;

// When a pass runs within the camera's frame. The built-in opaque pass runs after the passes of
// BeforeRenderingOpaques, the transparent one after those of BeforeRenderingTransparents.
enum class RenderPassEvent : int {
    BeforeRendering = 0,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    AfterRendering = 1000,
};

enum class ClearFlag : unsigned { None = 0, Color = 1, Depth = 2, Stencil = 4, DepthStencil = 6, All = 7 };
inline ClearFlag operator|(ClearFlag a, ClearFlag b) {
    return static_cast<ClearFlag>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool HasFlag(ClearFlag set, ClearFlag f) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(f)) != 0;
}

struct CameraData {
    Camera* camera = nullptr;
    // The camera's colour target: its size and format.
    RenderTextureDescriptor cameraTargetDescriptor;
    Matrix4x4 GetViewMatrix() const;
    // The camera's own projection.
    Matrix4x4 GetProjectionMatrix() const;
    // The projection in the device's form.
    Matrix4x4 GetGPUProjectionMatrix() const;
    bool IsCameraProjectionMatrixFlipped() const;
};

struct RenderingData {
    CullingResults cullResults;
    CameraData cameraData;
    ScriptableRenderer* renderer = nullptr;
};

class ScriptableRenderPass {
  public:
    explicit ScriptableRenderPass(std::string name = {}) : passName_(std::move(name)) {}
    virtual ~ScriptableRenderPass() = default;

    RenderPassEvent renderPassEvent = RenderPassEvent::AfterRenderingOpaques;
    // The name the pipeline reports the pass by.
    const std::string& passName() const { return passName_; }
    void SetPassName(std::string name) { passName_ = std::move(name); }

    virtual void Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& /*cameraTextureDescriptor*/) {}
    virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;
    virtual void FrameCleanup(CommandBuffer& /*cmd*/) {}

    // The target the pipeline binds before Execute; the last call wins. Without a call, the camera's.
    void ConfigureTarget(RenderTargetIdentifier color) { ConfigureTarget(std::move(color), {}); }
    void ConfigureTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth) {
        colorAttachment_ = std::move(color);
        depthAttachment_ = std::move(depth);
        overridesTarget_ = true;
    }
    // What the pipeline clears after binding the target; the last call wins.
    void ConfigureClear(ClearFlag flags, Color color) {
        clearFlag_ = flags;
        clearColor_ = color;
    }

    virtual bool useNativeRenderPass() const { return useNativeRenderPass_; }
    virtual void SetUseNativeRenderPass(bool on) { useNativeRenderPass_ = on; }

    // Read by the pipeline.
    bool overridesCameraTarget() const { return overridesTarget_; }
    const RenderTargetIdentifier& colorAttachment() const { return colorAttachment_; }
    const RenderTargetIdentifier& depthAttachment() const { return depthAttachment_; }
    ClearFlag clearFlag() const { return clearFlag_; }
    Color clearColor() const { return clearColor_; }
    // Forgets the target and clear of the previous camera; the pipeline calls it before Configure.
    void ResetTarget() {
        overridesTarget_ = false;
        colorAttachment_ = {};
        depthAttachment_ = {};
        clearFlag_ = ClearFlag::None;
        clearColor_ = Color::black();
    }

  private:
    std::string passName_;
    bool overridesTarget_ = false;
    RenderTargetIdentifier colorAttachment_;
    RenderTargetIdentifier depthAttachment_;
    ClearFlag clearFlag_ = ClearFlag::None;
    Color clearColor_ = Color::black();
    bool useNativeRenderPass_ = false;
};

}  // namespace engine
