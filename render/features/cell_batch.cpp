/*
 * Culls a batch of cells in a parallel job and records the instanced draw for those that remain.
 */
#include "render/features/cell_batch.h"

#include <vector>

#include "engine/job_handle.h"
#include "render/features/culling_job.h"

namespace render {

engine::NativeArray<bool> CullCells(const engine::NativeArray<engine::Matrix4x4>& transforms, int n,
                                    const engine::Matrix4x4& viewProjection, float cellSize) {
    CullingJob job;
    job.VPMatrix = viewProjection;
    job.cellSize = cellSize;
    job.cellTransforms = transforms;
    job.culled = FrameTempArrays<bool>::Take(n);
    // Waits for the workers, so the caller may read the result and hand both arrays back.
    engine::ScheduleParallelFor(job, n, kCullBatchSize).Complete();
    return job.culled;
}

void RecordCellDraw(engine::CommandBuffer& cmd, const CellBatchInputs& in, int count) {
    engine::MaterialPropertyBlock block;
    // Copies the whole span, not just the first count values; slots from count on belong to no
    // drawn instance.
    for (const InstanceArray& array : in.arrays)
        block.SetFloatArray(array.nameId, std::vector<float>(array.values.begin(), array.values.end()));
    cmd.DrawMeshInstanced(in.mesh, 0, in.material, 0, in.matrices, count, &block);
}

}  // namespace render
