// WorldPose: where a camera or a renderer stands in the world: position, rotation and scale, as one
// local-to-world matrix TRS(position, rotation, scale).
#pragma once

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();

    Matrix4x4 localToWorldMatrix() const { return Matrix4x4::TRS(position, rotation, scale); }
    Vector3 forward() const { return rotation * Vector3::forward(); }
};

}  // namespace engine
