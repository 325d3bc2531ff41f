// Matrix4x4: a 4×4 single-precision matrix acting on column vectors, with the engine's projection rules.
//
// Conventions: a point p maps to M × p; A × B applies B first; TRS(t, r, s) = T(t) × R(r) × S(s).
// Storage is column-major (glm's layout), so an array of matrices can be handed to a shader as it is.
// Projections are in the GL form (view space looks along −z, clip depth −1..1, y up) until
// DeviceProjection converts them for a graphics device.
#pragma once

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>
#include <type_traits>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// How a graphics device's clip space differs from the GL form.
struct ClipConvention {
    enum class Depth { kMinusOneToOne, kZeroToOne };
    Depth depth = Depth::kMinusOneToOne;
    // Render textures have their first row at the top, so a camera that renders into one has its
    // projection flipped vertically to keep the image upright.
    bool flipsTextureTargets = false;

    // GL and GLES: the GL form itself, no flip.
    static constexpr ClipConvention GL() { return {Depth::kMinusOneToOne, false}; }
    // Devices with depth 0..1 and top-first render textures.
    static constexpr ClipConvention ZeroToOneTopFirst() { return {Depth::kZeroToOne, true}; }

    friend constexpr bool operator==(ClipConvention, ClipConvention) = default;
};

struct Matrix4x4 {
    glm::mat4 m{0.0f};  // m[column][row]

    // The zero matrix.
    constexpr Matrix4x4() = default;
    constexpr explicit Matrix4x4(const glm::mat4& g) : m(g) {}
    // From four columns.
    Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3);
    const glm::mat4& glm() const { return m; }

    static Matrix4x4 identity() { return Matrix4x4(glm::mat4(1.0f)); }
    static Matrix4x4 zero() { return {}; }

    float operator()(int row, int column) const { return m[column][row]; }
    float& operator()(int row, int column) { return m[column][row]; }
    Vector4 GetRow(int row) const { return {m[0][row], m[1][row], m[2][row], m[3][row]}; }
    Vector4 GetColumn(int column) const { return Vector4(m[column]); }
    void SetRow(int row, Vector4 v);
    void SetColumn(int column, Vector4 v) { m[column] = v.glm(); }
    // The 16 floats in column-major order.
    const float* data() const { return &m[0][0]; }
    static Matrix4x4 FromColumnMajor(const float* values) { return Matrix4x4(glm::make_mat4(values)); }

    // The zero matrix for a singular matrix.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const { return *this == identity(); }

    // M × (p, 1) divided by its w.
    Vector3 MultiplyPoint(Vector3 p) const;
    // M × (p, 1) without the division: for affine matrices.
    Vector3 MultiplyPoint3x4(Vector3 p) const;
    // M × (v, 0): directions, unaffected by translation.
    Vector3 MultiplyVector(Vector3 v) const;

    // The translation column of an affine matrix.
    Vector3 GetPosition() const { return {m[3][0], m[3][1], m[3][2]}; }

    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Rotate(Quaternion q);
    static Matrix4x4 Scale(Vector3 s);
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);

    // The perspective projection (GL form) of a vertical field of view in degrees.
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    // The orthographic projection (GL form): view-space z from −zNear to −zFar maps to −1..1.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    // The projection made oblique so that its near plane is clipPlane (a, b, c, d in view space: points
    // with a·x + b·y + c·z + d = 0 lie on it and the kept side is where it is positive). The far plane is
    // moved as little as the method allows. A plane that the method cannot use (zero, or one that passes
    // through the eye so the scale factor is undefined) leaves the projection unchanged.
    static Matrix4x4 ObliqueNearPlane(const Matrix4x4& projection, Vector4 clipPlane);

    // A GL-form projection in the form a device with the given clip convention expects; a camera that
    // renders into a texture passes renderIntoTexture so the device's texture flip is applied.
    static Matrix4x4 DeviceProjection(const Matrix4x4& projection, bool renderIntoTexture,
                                      ClipConvention device);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) { return Matrix4x4(a.m * b.m); }
    friend Vector4 operator*(const Matrix4x4& a, Vector4 v) { return Vector4(a.m * v.glm()); }
    // Exact comparison of all sixteen entries.
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) { return a.m == b.m; }
};

static_assert(std::is_trivially_copyable_v<Matrix4x4> && sizeof(Matrix4x4) == 64,
              "matrices travel in plain arrays to job workers and shaders");

}  // namespace engine
