// Plane: the points p with normal · p + distance = 0; the normal's side is the positive side.
#pragma once

#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

struct Plane {
    Vector3 normal;
    float distance = 0;

    constexpr Plane() = default;
    // The plane through point with the normal's direction (normalised here).
    Plane(Vector3 inNormal, Vector3 point)
        : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, point)) {}
    // The plane with the normal's direction (normalised here) and the given distance term.
    Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

    // Signed: positive on the normal's side.
    constexpr float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
    constexpr bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0; }
    // (normal, distance) as the four coefficients that clip-plane operations take.
    constexpr Vector4 coefficients() const { return {normal, distance}; }
};

}  // namespace engine
