// GroundFootprintProjection: a top-down orthographic view fitted to the patch of the ground plane
// (y = 0) that a camera sees, for the passes that draw ground-aligned maps (light map, masks) and let
// shaders look them up from world positions.
//
// The view sits 20 units above the middle of the footprint, looks straight down with its up axis
// along the camera's heading, and sees from 1 to 50 units below itself. Its square size is the larger
// of the lateral extent of the footprint's bounds and the size that holds all four ground points, so
// the whole footprint is covered at every heading. Every matrix it gives is finite.
#pragma once

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class Camera;
}

namespace render {

struct GroundFootprint {
    engine::Matrix4x4 view;
    // In the graphics device's form.
    engine::Matrix4x4 projection;
    engine::Matrix4x4 viewProjection;  // projection × view
    // The side of the square the view covers, in world units.
    float size = 0;
};

// The side is kept within these bounds (a camera at height 0 sees a footprint of one point).
inline constexpr float kMinFootprintSize = 0.01f;
inline constexpr float kMaxFootprintSize = 100000.0f;

// fov: vertical, degrees. flipped: whether the camera's own projection is flipped for rendering into a
// texture, which the device projection then repeats.
GroundFootprint GroundFootprintProjection(engine::Vector3 position, engine::Quaternion rotation, float fov,
                                          float aspect, bool flipped);
GroundFootprint GroundFootprintProjection(const engine::Camera& camera, bool flipped);

// The four points where the camera's corner rays (or their backward extensions) meet the ground, in
// corner order; a ray parallel to the ground gives the point below the camera.
void GroundFootprintPoints(engine::Vector3 position, engine::Quaternion rotation, float fov, float aspect,
                           engine::Vector3 (&points)[4]);

}  // namespace render
