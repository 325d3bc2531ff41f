/*
 * Turns one path step's position and two headings into the matrices that PathLineRender places its
 * two quads with.
 */
#include "render/features/path_grid_cell.h"

#include "engine/math/quaternion.h"

namespace render {

void PathGridCell::CreateWithLocalEulerAngle(engine::Vector3 pos, float rotationY1, float rotationY2) {
    using engine::Quaternion;
    const engine::Vector3 up = engine::Vector3::up();
    position_ = pos;
    // The rotations of the Euler angles (0, rotationY1, 0) and (0, rotationY2, 0).
    transformMatrixIn_ = engine::Matrix4x4::TRS(pos, Quaternion::AngleAxis(rotationY1, up), {1, 1, 1});
    // Shares pos with the incoming matrix, so only the angles can make the two differ.
    transformMatrixOut_ = engine::Matrix4x4::TRS(pos, Quaternion::AngleAxis(rotationY2, up), {1, 1, 1});
}

}  // namespace render
