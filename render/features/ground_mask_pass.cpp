/*
 * Configure claims the mask target, publishes it as a global texture and asks for a black clear;
 * Execute then fills it with plain white or has the derived pass's DrawCells draw the cells.
 * FrameCleanup releases the target by the id Configure stored, so Configure comes first. The
 * instance arrays are sized once in the constructor and reused each frame.
 */
#include "render/features/ground_mask_pass.h"

#include <algorithm>

#include "engine/graphics/render_context.h"
#include "engine/graphics/shader_ids.h"
#include "engine/log.h"
#include "render/features/ground_footprint_projection.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

GroundMaskPass::GroundMaskPass(const GroundMaskTarget& target)
    : engine::ScriptableRenderPass(target.profilerTag),
      profilerTag(target.profilerTag),
      matrices(kMaxInstances, engine::Matrix4x4::identity()),
      visibility(kMaxInstances, 0.0f),
      target_(target) {}

void GroundMaskPass::Configure(engine::CommandBuffer& cmd,
                               const engine::RenderTextureDescriptor& descriptor) {
    maskRenderTargetID = engine::PropertyToID(target_.targetName);
    // A camera too small for a whole pixel still gets one.
    const int width = std::max(1, descriptor.width / target_.divisor);
    // The division drops the remainder: with a divisor of 2, a height of 1081 gives 540, and a
    // height of 1 gives 0, which is raised to 1.
    const int height = std::max(1, descriptor.height / target_.divisor);
    cmd.GetTemporaryRT(maskRenderTargetID, width, height, 0, engine::FilterMode::Bilinear, target_.format);
    cmd.SetGlobalTexture(target_.globalTexture, maskRenderTargetID);
    maskRenderTarget = engine::RenderTargetIdentifier(maskRenderTargetID);
    ConfigureTarget(maskRenderTarget);
    ConfigureClear(engine::ClearFlag::All, engine::Color(0, 0, 0, 1));
}

void GroundMaskPass::Execute(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData) {
    PooledCommandBuffer cmd(profilerTag);
    if (!useMask) {
        // With the mask off, white replaces the black clear, and the global matrix keeps its
        // earlier value.
        cmd->ClearRenderTarget(false, true, engine::Color(1, 1, 1, 1));
        context.ExecuteCommandBuffer(*cmd);
        return;
    }
    const engine::CameraData& cameraData = renderingData.cameraData;
    const GroundFootprint footprint =
        GroundFootprintProjection(*cameraData.camera, cameraData.IsCameraProjectionMatrixFlipped());
    cmd->SetViewProjectionMatrices(footprint.view, footprint.projection);
    // Set before the material check, so shaders get this frame's matrix even when no cells are
    // drawn.
    cmd->SetGlobalMatrix(target_.globalMatrix, footprint.viewProjection);
    if (maskMaterial) {
        DrawCells(*cmd,
                  CellBatchInputs{footprint.viewProjection, cellSize, matrices, {}, maskMesh, maskMaterial});
    } else if (!reportedNoMaterial_) {
        reportedNoMaterial_ = true;
        engine::Debug::LogWarning(profilerTag + ": no mask material is set, so no cells are drawn");
    }
    // Puts the camera's own matrices back; later draws would otherwise still use the footprint's
    // view.
    cmd->SetViewProjectionMatrices(cameraData.GetViewMatrix(), cameraData.GetGPUProjectionMatrix());
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
}

void GroundMaskPass::FrameCleanup(engine::CommandBuffer& cmd) {
    cmd.ReleaseTemporaryRT(maskRenderTargetID);
}

}  // namespace render
