// GeometryUtility: the planes of a view frustum and the box-against-planes test that culling runs.
#pragma once

#include <array>
#include <span>

#include "engine/math/bounds.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"

namespace engine {

struct GeometryUtility {
    // The six planes of the frustum of a GL-form world-to-clip matrix (projection × view), in the order
    // left, right, bottom, top, near, far; normals point into the frustum and are of unit length.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToProjection);

    // False when the box lies wholly on the negative side of one of the planes; true when it is inside
    // or straddles. A box that misses the frustum only near one of its edges or corners can still pass:
    // the test never rejects a visible box, but may keep an invisible one.
    static bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds);
};

}  // namespace engine
