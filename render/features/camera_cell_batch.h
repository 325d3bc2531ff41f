// The cell batch as the outline and path-line passes run it: culled against the rendered camera's own
// view-projection, drawn into the current target, then the camera's view and device projection set
// for what follows. Extra draws (the click marker) go into the same command buffer after the batch.
#pragma once

#include <string>

#include "engine/graphics/render_context.h"
#include "engine/graphics/render_pass.h"
#include "render/features/cell_batch.h"
#include "render/features/pooled_command_buffer.h"

namespace render {

// `inputs.viewProjection` is filled here; `after(cmd)` records what follows the batch.
template <class MatrixOf, class After>
void DrawCellsForCamera(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData,
                        const std::string& profilerTag, CellBatchInputs inputs, int n, MatrixOf&& matrixOf,
                        After&& after) {
    PooledCommandBuffer cmd(profilerTag);
    const engine::CameraData& cameraData = renderingData.cameraData;
    inputs.viewProjection = cameraData.GetProjectionMatrix() * cameraData.GetViewMatrix();
    RunCellBatch(*cmd, inputs, n, matrixOf, [](int, int) {});
    after(*cmd);
    cmd->SetViewProjectionMatrices(cameraData.GetViewMatrix(), cameraData.GetGPUProjectionMatrix());
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
}

template <class MatrixOf>
void DrawCellsForCamera(engine::ScriptableRenderContext& context, engine::RenderingData& renderingData,
                        const std::string& profilerTag, CellBatchInputs inputs, int n, MatrixOf&& matrixOf) {
    DrawCellsForCamera(context, renderingData, profilerTag, std::move(inputs), n,
                       std::forward<MatrixOf>(matrixOf), [](engine::CommandBuffer&) {});
}

}  // namespace render
