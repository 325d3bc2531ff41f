// Quaternion: a rotation as a unit quaternion (x, y, z, w), with the engine's Euler-angle and
// look-rotation rules.
//
// Conventions: q1 * q2 applies q2 first. Euler angles are degrees about the local axes, applied z first,
// then x, then y: Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/math/vector3.h"

namespace engine {

// The degrees-to-radians factor used everywhere angles are given in degrees.
inline constexpr float kDeg2Rad = 0.017453292f;
inline constexpr float kRad2Deg = 57.29578f;

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit Quaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    glm::quat glm() const { return glm::quat(w, x, y, z); }

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // A turn of angle degrees about axis (normalised here; a zero axis gives the identity).
    static Quaternion AngleAxis(float angleDegrees, Vector3 axis);
    // The rotation of the Euler angles in degrees (order above).
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    // The shortest rotation that turns the direction of from into that of to. Opposite directions give a
    // half turn about an axis perpendicular to from: from × right, or from × up when from lies along x.
    // A zero vector gives the identity.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // The rotation whose local +z points along forward and whose local +y lies in the plane of forward
    // and up, on up's side. A zero forward gives the identity; an up parallel to forward gives the
    // shortest rotation from +z to forward.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());

    static Quaternion Inverse(Quaternion q) { return Conjugate(q.Normalized()); }
    static constexpr Quaternion Conjugate(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static constexpr float Dot(Quaternion a, Quaternion b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle in degrees between two rotations.
    static float Angle(Quaternion a, Quaternion b);
    // The unit quaternion in the same direction; the identity for one too short to have one.
    Quaternion Normalized() const;

    // The Euler angles in degrees, each in [0, 360), that Euler() turns back into this rotation. At the
    // poles (x = ±90°) z is 0 and y carries the whole turn about the vertical.
    Vector3 eulerAngles() const;

    // Rotation applied to a vector.
    friend Vector3 operator*(Quaternion q, Vector3 v);
    // Composition: (a * b) applies b first.
    friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Exact comparison of the four components (q and −q are the same rotation but compare unequal).
    friend constexpr bool operator==(Quaternion a, Quaternion b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

}  // namespace engine
