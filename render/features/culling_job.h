// CullingJob: tests cell quads against a view-projection matrix, one cell per index, on the engine's
// job workers. It reads only its own copies of the matrices and writes only its own entry of `culled`.
#pragma once

#include "engine/math/matrix4x4.h"
#include "engine/native_array.h"

namespace render {

struct CullingJob {
    engine::Matrix4x4 VPMatrix;
    // Half the edge of the cell quad, in the cell's local units.
    float cellSize = 0;
    engine::NativeArray<engine::Matrix4x4> cellTransforms;
    // Output: true when the quad is outside the view.
    engine::NativeArray<bool> culled;

    // A quad is inside when one of its corners (−s, 0, s), (s, 0, s), (s, 0, −s), (−s, 0, −s) lands
    // strictly inside the clip square in x and y; neither depth nor the sign of w is looked at, and a
    // quotient that is not a number is outside.
    void Execute(int index) const;
};

}  // namespace render
