// The cell batch: turns the candidates of a cell registry into one instanced draw. The cull runs as a
// parallel job over the candidates; the pass then gathers the ones that passed, in order, into its
// instance arrays (at most 1023) and records a single instanced draw in its command buffer.
//
//   int drawn = RunCellBatch(*cmd, {vp, cellSize, matrices, arrays, mesh, material}, cells.size(),
//       [&](int i) { return cells[i]->TransformMatrix(); },
//       [&](int i, int slot) { visibility[slot] = cells[i]->Visibility(); });
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/math/matrix4x4.h"
#include "engine/native_array.h"
#include "render/features/frame_temp_arrays.h"

namespace render {

// A per-instance float array that the draw carries whole under its shader name.
struct InstanceArray {
    int nameId;
    std::span<const float> values;
};

struct CellBatchInputs {
    engine::Matrix4x4 viewProjection;
    float cellSize = 0;
    // The pass's instance matrices (the instance limit is their length, at most 1023).
    std::span<engine::Matrix4x4> matrices;
    std::span<const InstanceArray> arrays;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
};

// Work items (one cell each) per batch that a job worker claims at a time.
inline constexpr int kCullBatchSize = 256;

// Culls the first n entries of the snapshot of candidate matrices against the matrix on the job
// workers and waits for it; entry i of the result (a frame-temporary array of at least n entries) is
// true when candidate i is outside the view.
engine::NativeArray<bool> CullCells(const engine::NativeArray<engine::Matrix4x4>& transforms, int n,
                                    const engine::Matrix4x4& viewProjection, float cellSize);

// Records one instanced draw of sub-mesh 0 with shader pass 0, with a property block of the arrays.
void RecordCellDraw(engine::CommandBuffer& cmd, const CellBatchInputs& in, int count);

// The whole batch over n candidates: matrixOf(i) gives candidate i's matrix (read once, into the
// snapshot the cull works on), gather(i, slot) writes candidate i's per-instance values at the slot
// (read from the cell at that moment). Returns the number of instances drawn.
template <class MatrixOf, class Gather>
int RunCellBatch(engine::CommandBuffer& cmd, const CellBatchInputs& in, int n, MatrixOf&& matrixOf,
                 Gather&& gather) {
    engine::NativeArray<engine::Matrix4x4> transforms = FrameTempArrays<engine::Matrix4x4>::Take(n);
    engine::Matrix4x4* snapshot = transforms.data();
    for (int i = 0; i < n; ++i) snapshot[i] = matrixOf(i);
    engine::NativeArray<bool> culled = CullCells(transforms, n, in.viewProjection, in.cellSize);
    const int limit = static_cast<int>(in.matrices.size());
    int count = 0;
    const bool* outside = culled.data();
    for (int i = 0; i < n && count < limit; ++i) {
        if (outside[i]) continue;
        in.matrices[static_cast<std::size_t>(count)] = snapshot[i];
        gather(i, count);
        ++count;
    }
    FrameTempArrays<engine::Matrix4x4>::Return(transforms);
    FrameTempArrays<bool>::Return(culled);
    RecordCellDraw(cmd, in, count);
    return count;
}

}  // namespace render
