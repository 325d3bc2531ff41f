// PathGridCell: one step of a drawn path: a position with the matrices of its incoming and its
// outgoing segment. A plain object, filled by CreateWithLocalEulerAngle.
#pragma once

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"

namespace render {

class PathGridCell {
  public:
    PathGridCell() = default;

    // Position = pos; each matrix turns about the vertical axis by its angle (degrees) and then moves
    // to pos, at scale 1.
    void CreateWithLocalEulerAngle(engine::Vector3 pos, float rotationY1, float rotationY2);

    engine::Vector3 Position() const { return position_; }
    const engine::Matrix4x4& TransformMatrixIn() const { return transformMatrixIn_; }
    const engine::Matrix4x4& TransformMatrixOut() const { return transformMatrixOut_; }

  private:
    engine::Vector3 position_;
    engine::Matrix4x4 transformMatrixIn_;
    engine::Matrix4x4 transformMatrixOut_;
};

}  // namespace render
