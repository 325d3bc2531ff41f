/*
 * Settles one cell's culled flag by projecting the quad's corners in turn, stopping at the first
 * one inside the clip square.
 */
#include "render/features/culling_job.h"

namespace render {

void CullingJob::Execute(int index) const {
    const engine::Matrix4x4 c = VPMatrix * cellTransforms.data()[index];
    const float s = cellSize;
    const engine::Vector4 corners[4] = {{-s, 0, s, 1}, {s, 0, s, 1}, {s, 0, -s, 1}, {-s, 0, -s, 1}};
    for (const engine::Vector4& corner : corners) {
        const engine::Vector4 q = c * corner;
        // For example, x = 1 and w = 2 give 0.5, which is inside.
        const float x = q.x / q.w;
        const float y = q.y / q.w;
        // Written so that NaN fails every comparison.
        if (-1 < y && y < 1 && -1 < x && x < 1) {
            culled.data()[index] = false;
            return;
        }
    }
    culled.data()[index] = true;
}

}  // namespace render
