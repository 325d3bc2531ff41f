// CullingJob: tests cell quads against a view-projection matrix, one cell per index, on the engine's
// job workers. It reads only its own copies of the matrices and writes only its own entry of `culled`.
#pragma once

#include "engine/math/matrix4x4.h"
#include "engine/native_array.h"

namespace render {

// Whether one of the quad's corners (−s, 0, s), (s, 0, s), (s, 0, −s), (−s, 0, −s) lands strictly inside
// the clip square in x and y under vp × cell; neither depth nor the sign of w is looked at, and a
// quotient that is not a number is outside. Each corner is C × (x, 0, z, 1) = C₃ + x C₀ + z C₂ for the
// columns of C = vp × cell, so only those three columns are made.
inline bool QuadInView(const engine::Matrix4x4& vp, const engine::Matrix4x4& cell, float s) {
    const float* v = vp.data();  // column-major: v[column * 4 + row]
    const float* m = cell.data();
    // Rows x, y and w of the columns 0, 2 and 3 of C.
    float c[3][3];
    const int columns[3] = {0, 2, 3};
    const int rows[3] = {0, 1, 3};
    for (int j = 0; j < 3; ++j) {
        const float* mc = m + columns[j] * 4;
        for (int r = 0; r < 3; ++r) {
            const int row = rows[r];
            c[j][r] = v[row] * mc[0] + v[4 + row] * mc[1] + v[8 + row] * mc[2] + v[12 + row] * mc[3];
        }
    }
    const float signs[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (const auto& sign : signs) {
        const float a = sign[0] * s, b = sign[1] * s;
        const float qx = c[2][0] + a * c[0][0] + b * c[1][0];
        const float qy = c[2][1] + a * c[0][1] + b * c[1][1];
        const float qw = c[2][2] + a * c[0][2] + b * c[1][2];
        const float x = qx / qw;
        const float y = qy / qw;
        // Written so that NaN fails every comparison.
        if (-1 < y && y < 1 && -1 < x && x < 1) return true;
    }
    return false;
}

struct CullingJob {
    engine::Matrix4x4 VPMatrix;
    // Half the edge of the cell quad, in the cell's local units.
    float cellSize = 0;
    engine::NativeArray<engine::Matrix4x4> cellTransforms;
    // Output: true when the quad is outside the view.
    engine::NativeArray<bool> culled;

    // culled[index] = the quad of cellTransforms[index] is not in view (QuadInView).
    void Execute(int index) const {
        culled.data()[index] = !QuadInView(VPMatrix, cellTransforms.data()[index], cellSize);
    }
};

}  // namespace render
