/*
 * Casts the camera's four corner rays onto the ground, bounds the hits, and builds an orthographic
 * view above the middle of those bounds. The camera's rotation is tipped until it looks straight
 * down, which keeps its heading as the view's up direction. The size is chosen last, because it is
 * measured in the finished view.
 */
#include "render/features/ground_footprint_projection.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/camera.h"
#include "engine/graphics/graphics_device.h"
#include "engine/transform.h"

namespace render {
namespace {

constexpr float kHeightAboveGround = 20.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 50.0f;
constexpr float kFloatMax = 3.4028235e38f;

bool Finite(engine::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void GroundFootprintPoints(engine::Vector3 p, engine::Quaternion rotation, float fov, float aspect,
                           engine::Vector3 (&points)[4]) {
    // Half the height of the view at distance 1: a field of view of 90 degrees gives 1.
    const float a = std::tan(fov * engine::kDeg2Rad * 0.5f);
    const engine::Vector3 corners[4] = {
        {a * aspect, a, 1}, {a * aspect, -a, 1}, {-a * aspect, a, 1}, {-a * aspect, -a, 1}};
    const engine::Vector3 below{p.x, 0, p.z};
    for (int i = 0; i < 4; ++i) {
        const engine::Vector3 d = rotation * corners[i];
        engine::Vector3 h = below;
        if (d.y != 0) {
            // With p.y = 10 and d.y = -0.5, t is -20 and the hit's y is 10 - 10 = 0. An upward ray
            // gives a positive t and so a point behind the camera.
            const float t = p.y / d.y;
            h = {p.x - d.x * t, p.y - d.y * t, p.z - d.z * t};
            // A ray all but parallel to the ground meets it beyond what a float holds.
            if (!Finite(h)) h = below;
        }
        points[i] = h;
    }
}

GroundFootprint GroundFootprintProjection(engine::Vector3 p, engine::Quaternion q, float fov, float aspect,
                                          bool flipped) {
    using engine::Matrix4x4;
    using engine::Quaternion;
    using engine::Vector3;
    Vector3 points[4];
    GroundFootprintPoints(p, q, fov, aspect, points);

    float minX = kFloatMax, minZ = kFloatMax, maxX = -kFloatMax, maxZ = -kFloatMax;
    float minY = 0, maxY = 0;
    for (const Vector3& h : points) {
        minX = std::min(minX, h.x);
        maxX = std::max(maxX, h.x);
        minY = std::min(minY, h.y);
        maxY = std::max(maxY, h.y);
        minZ = std::min(minZ, h.z);
        maxZ = std::max(maxZ, h.z);
    }
    const Vector3 c{(minX + maxX) / 2, (minY + maxY) / 2 + kHeightAboveGround, (minZ + maxZ) / 2};

    const Vector3 forward = q * Vector3{0, 0, 1};
    const Quaternion f = Quaternion::FromToRotation(forward, {0, -1, 0});
    const Quaternion r = f * q;
    const Matrix4x4 m = Matrix4x4::TRS(c, r, {1, 1, 1});
    const Matrix4x4 mInverse = m.inverse();

    GroundFootprint out;
    // The z scale of -1 puts what lies ahead at negative z: the ground point under the middle
    // comes out at (0, 1, -20).
    out.view = Matrix4x4::TRS({0, 1, 0}, Quaternion::identity(), {1, 1, -1}) * mInverse;

    // A w of 0 makes this a direction, so the extents are turned but not moved.
    const engine::Vector4 e = mInverse * engine::Vector4(maxX - minX, maxY - minY, maxZ - minZ, 0);
    float s = std::max(std::abs(e.x), std::abs(e.z));
    // The lateral extent alone misses the footprint's depth along the heading (and is 0 at a heading
    // of 45 degrees): take the size that holds every ground point where it is larger.
    for (const Vector3& h : points) {
        const Vector3 v = out.view.MultiplyPoint3x4(h);
        // The square is centred on the view's axis, so the farthest point counts twice: x from -3
        // to 2 needs a side of 6.
        s = std::max({s, 2 * std::abs(v.x), 2 * std::abs(v.y)});
    }
    // Must come before the clamp, which would hand a NaN back unchanged.
    if (!std::isfinite(s)) s = kMaxFootprintSize;
    s = std::clamp(s, kMinFootprintSize, kMaxFootprintSize);
    out.size = s;

    const Matrix4x4 p0 = Matrix4x4::Ortho(-s / 2, s / 2, -s / 2, s / 2, kNear, kFar);
    out.projection = engine::GraphicsDevice::GPUProjectionMatrix(p0, flipped);
    // Uses the device form of the projection, so the product matches the two matrices given out
    // beside it.
    out.viewProjection = out.projection * out.view;
    return out;
}

GroundFootprint GroundFootprintProjection(const engine::Camera& camera, bool flipped) {
    const engine::Transform* t = camera.transform();
    return GroundFootprintProjection(t->position(), t->rotation(), camera.fieldOfView, camera.aspect(),
                                     flipped);
}

}  // namespace render
