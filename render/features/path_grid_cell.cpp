#include "render/features/path_grid_cell.h"

#include <cmath>

#include "engine/math/quaternion.h"

namespace render {
namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The rotation of the Euler angles (0, degrees, 0).
engine::Quaternion TurnAboutY(float degrees) {
    const float half = degrees * kDegreesToRadians * 0.5f;
    return {0, std::sin(half), 0, std::cos(half)};
}

}  // namespace

void PathGridCell::CreateWithLocalEulerAngle(engine::Vector3 pos, float rotationY1, float rotationY2) {
    position_ = pos;
    transformMatrixIn_ = engine::Matrix4x4::TRS(pos, TurnAboutY(rotationY1), {1, 1, 1});
    transformMatrixOut_ = engine::Matrix4x4::TRS(pos, TurnAboutY(rotationY2), {1, 1, 1});
}

}  // namespace render
