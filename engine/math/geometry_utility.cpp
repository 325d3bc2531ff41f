#include "engine/math/geometry_utility.h"

#include <cmath>

namespace engine {
namespace {

// The plane a·x + b·y + c·z + d = 0 of four coefficients, scaled to a unit normal.
Plane FromCoefficients(Vector4 c) {
    Plane p;
    float length = c.xyz().magnitude();
    if (length > 0) {
        p.normal = c.xyz() / length;
        p.distance = c.w / length;
    }
    return p;
}

}  // namespace

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    // A world point is inside when −w < x, y, z < w in clip space; each inequality is a plane in
    // world space: row 3 ± row k.
    Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    return {FromCoefficients(r3 + r0), FromCoefficients(r3 - r0), FromCoefficients(r3 + r1),
            FromCoefficients(r3 - r1), FromCoefficients(r3 + r2), FromCoefficients(r3 - r2)};
}

bool GeometryUtility::TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds) {
    for (const Plane& p : planes) {
        // The box's reach along the normal: the distance of its centre may fall this far short.
        float reach = std::fabs(p.normal.x) * bounds.extents.x + std::fabs(p.normal.y) * bounds.extents.y +
                      std::fabs(p.normal.z) * bounds.extents.z;
        if (p.GetDistanceToPoint(bounds.center) + reach < 0) return false;
    }
    return true;
}

}  // namespace engine
