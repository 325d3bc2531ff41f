/*
 * Builds and applies the engine's transform and projection matrices. Elements are mostly written
 * through (row, column), while the underlying glm matrix is indexed column first, so direct access
 * to m has the indices swapped. Projections are built in GL form, may then be made oblique, and
 * are converted by DeviceProjection last, since the oblique step relies on the GL depth range.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/matrix.hpp>

namespace engine {
namespace {
// Gives 0 for 0, so a clip plane with no tilt along an axis uses the middle of that axis for its
// corner.
float Sign(float a) {
    return a > 0 ? 1.0f : a < 0 ? -1.0f : 0.0f;
}
}  // namespace

Matrix4x4::Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
    : m(c0.glm(), c1.glm(), c2.glm(), c3.glm()) {}

void Matrix4x4::SetRow(int row, Vector4 v) {
    m[0][row] = v.x;
    m[1][row] = v.y;
    m[2][row] = v.z;
    m[3][row] = v.w;
}

Matrix4x4 Matrix4x4::inverse() const {
    // glm divides by the determinant unchecked; a singular matrix would spread infinities and NaNs.
    if (glm::determinant(m) == 0.0f) return zero();
    return Matrix4x4(glm::inverse(m));
}
Matrix4x4 Matrix4x4::transpose() const {
    return Matrix4x4(glm::transpose(m));
}
float Matrix4x4::determinant() const {
    return glm::determinant(m);
}

// The point must not map to w = 0, as one in the eye's plane does under a perspective matrix; the
// division then gives no finite result.
Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    glm::vec4 r = m * glm::vec4(v.x, v.y, v.z, 0.0f);
    return {r.x, r.y, r.z};
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
    Matrix4x4 r = identity();
    r.m[3] = glm::vec4(t.x, t.y, t.z, 1.0f);
    return r;
}

// Expects a unit quaternion; another length would mix scaling into the result. For a quarter turn
// about z, z and w are both about 0.7071, so r(0, 0) is 0 and r(1, 0) is 1: the x axis turns onto
// y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r = identity();
    r(0, 0) = 1 - 2 * (y * y + z * z);
    r(0, 1) = 2 * (x * y - w * z);
    r(0, 2) = 2 * (x * z + w * y);
    r(1, 0) = 2 * (x * y + w * z);
    r(1, 1) = 1 - 2 * (x * x + z * z);
    r(1, 2) = 2 * (y * z - w * x);
    r(2, 0) = 2 * (x * z - w * y);
    r(2, 1) = 2 * (y * z + w * x);
    r(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
    Matrix4x4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    // The matrix starts as zero, so without this entry every transformed point would have w = 0.
    r(3, 3) = 1;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    // Rotation columns scaled by s, translation in the last column: T × R × S without two products.
    Matrix4x4 r = Rotate(q);
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= s.x;
        r(row, 1) *= s.y;
        r(row, 2) *= s.z;
    }
    r.m[3] = glm::vec4(t.x, t.y, t.z, 1.0f);
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    float cot = 1.0f / std::tan(fovDegrees * kDeg2Rad * 0.5f);
    float depth = zFar - zNear;
    Matrix4x4 r;
    r(0, 0) = cot / aspect;
    r(1, 1) = cot;
    // With near 1 and far 3 these two entries are -2 and -3. View z = -1 gives clip z -1 over w 1,
    // which is -1; z = -3 gives 3 over 3, which is 1.
    r(2, 2) = -(zFar + zNear) / depth;
    r(2, 3) = -2.0f * zFar * zNear / depth;
    // Makes clip w equal to -z, the distance in front of the eye, which produces the perspective
    // division.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    // For left 0 and right 4 the scale is 0.5 and the offset -1, so x = 0 maps to -1 and x = 4 to
    // 1.
    r(0, 3) = -(right + left) / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::ObliqueNearPlane(const Matrix4x4& projection, Vector4 clipPlane) {
    // The clip-space corner opposite the plane, taken back into view space; scaling the plane so that
    // this corner stays on the far plane keeps as much of the depth range as possible.
    Vector4 corner(Sign(clipPlane.x), Sign(clipPlane.y), 1.0f, 1.0f);
    Vector4 q = projection.inverse() * corner;
    float dot = Vector4::Dot(clipPlane, q);
    // The negated comparison also catches NaN. A singular projection ends here too: its inverse is
    // the zero matrix, so dot is 0.
    if (!(std::fabs(dot) > 1e-12f) || !std::isfinite(dot)) return projection;
    Vector4 c = clipPlane * (2.0f / dot);
    Matrix4x4 r = projection;
    // The near plane is row 2 + row 3, which now equals c, the scaled clip plane. At q, c gives 2
    // and row 3 gives 1, so z = 2 - 1 = w: the corner lies on the far plane.
    r.SetRow(2, c - projection.GetRow(3));
    return r;
}

Matrix4x4 Matrix4x4::DeviceProjection(const Matrix4x4& projection, bool renderIntoTexture,
                                      ClipConvention device) {
    Matrix4x4 r = projection;
    if (device.depth == ClipConvention::Depth::kZeroToOne) {
        // z' = (z + w) / 2 maps the GL depth range −1..1 onto 0..1.
        r.SetRow(2, (projection.GetRow(2) + projection.GetRow(3)) * 0.5f);
    }
    // Negating row 1 turns clip y = 0.5 into -0.5. The mirroring also reverses the winding of
    // triangles on screen.
    if (renderIntoTexture && device.flipsTextureTargets) r.SetRow(1, -r.GetRow(1));
    return r;
}

}  // namespace engine
