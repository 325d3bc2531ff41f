/*
 * Checks the math types in three ways: against glm as a reference, against results worked out by
 * hand, and against rules such as a matrix times its inverse giving the identity. Tests on
 * quaternions come first, then matrices and projections built from them, then boxes, rectangles,
 * colours and frustum planes. Each test builds its own inputs and shares no state, so order does
 * not matter. Computed floats mostly go through Near or SameRotation; EXPECT_EQ is kept for
 * results that must come out exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>
#include <limits>
#include <random>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/geometry_utility.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/test/math_test_util.h"

namespace {

using engine::Bounds;
using engine::ClipConvention;
using engine::GeometryUtility;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;
using engine::testing::Near;
using engine::testing::SameRotation;

// The fixed seed makes repeated runs with the same standard library see the same rotations, so a
// failure can be reproduced.
std::vector<Quaternion> RandomRotations(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<Quaternion> out;
    while (static_cast<int>(out.size()) < n) {
        Quaternion q(d(rng), d(rng), d(rng), d(rng));
        // Draws shorter than 0.1 (squared length 0.01) are thrown away and redrawn, because
        // normalising a tiny vector magnifies its rounding and Normalized() turns a vanishing one
        // into the identity.
        if (Quaternion::Dot(q, q) > 0.01f) out.push_back(q.Normalized());
    }
    return out;
}

TEST(Math, EulerTurnsZThenXThenYAboutTheLocalAxes) {
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
    // A positive x turn pitches forward down: +z goes to −y, not +y. Together with the lines
    // around it this pins the sign of each axis.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0}));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up()));
    // z first, then x, then y.
    Quaternion composed = Quaternion::AngleAxis(40, Vector3::up()) *
                          Quaternion::AngleAxis(25, Vector3::right()) *
                          Quaternion::AngleAxis(-70, Vector3::forward());
    // Three different non-zero angles are used because turns about different axes do not commute,
    // so swapping two factors in Euler would show up here.
    EXPECT_TRUE(SameRotation(Quaternion::Euler(25, 40, -70), composed));
}

TEST(Math, EulerAnglesComeBackFromTheRotation) {
    struct Case {
        Vector3 in;
        Vector3 out;
    };
    // Expected angles lie in [0, 360): −30 reads back as 330 and 370 as 10. At x = −90 a z turn of
    // 25 equals a y turn of 25, so it moves to y and z becomes 0. x = 120 has the same sine as 60,
    // and eulerAngles reads x from within ±90, which gives 60 with y and z turned by 180.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},       {{-30, -45, -60}, {330, 315, 300}}, {{0, 370, 0}, {0, 10, 0}},
        {{89.9f, 30, 20}, {89.9f, 30, 20}},  // near the pole every angle keeps its own turn
        {{90, 40, 0}, {90, 40, 0}},          // at the pole y carries the whole turn
        {{-90, 0, 25}, {270, 25, 0}},       {{120, 0, 0}, {60, 180, 180}},  // x beyond 90 is read back as the
                                                                            // equivalent triple
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::Euler(c.in);
        Vector3 e = q.eulerAngles();
        // The tolerance is in degrees, hence wider than the default. Near does not wrap, so an
        // expected 0 that came back as 359.99 would fail here although the rotation is nearly the
        // same.
        EXPECT_TRUE(Near(e, c.out, 2e-3f)) << c.in.x << " " << c.in.y << " " << c.in.z;
        // Independent of which equivalent triple was chosen: the angles read back must rebuild the
        // same rotation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q));
    }
}

TEST(Math, TransformOfALocalTurnAboutYAtAPosition) {
    // A path piece at pos: translation(pos) × rotation(Euler(0, angle, 0)) × scale 1.
    Vector3 pos(3, 0, -2);
    Matrix4x4 in = Matrix4x4::TRS(pos, Quaternion::Euler(0, 0, 0), Vector3::one());
    Matrix4x4 out = Matrix4x4::TRS(pos, Quaternion::Euler(0, 90, 0), Vector3::one());
    // Zero angles give sin 0 = 0 and cos 0 = 1, so the rotation is exactly the identity and the
    // matrix can be compared without a tolerance.
    EXPECT_EQ(in, Matrix4x4::Translate(pos));
    // Local +z turns to world +x, so the point lands at (4, 0, −2); on the next line local +x
    // turns to −z and lands at (3, 0, −3).
    EXPECT_TRUE(Near(out.MultiplyPoint3x4({0, 0, 1}), pos + Vector3(1, 0, 0)));
    EXPECT_TRUE(Near(out.MultiplyPoint3x4({1, 0, 0}), pos + Vector3(0, 0, -1)));
    // A direction takes the rotation but not the position, so up stays (0, 1, 0).
    EXPECT_TRUE(Near(out.MultiplyVector({0, 1, 0}), {0, 1, 0}));
    EXPECT_EQ(out.GetPosition(), pos);
}

TEST(Math, FromToRotationTurnsOneDirectionIntoTheOther) {
    struct Case {
        Vector3 from;
        Vector3 to;
    };
    // The cases reach each branch for non-zero input: the general formula, the early identity for
    // equal directions, and the half turn with both of its axis choices. Lengths differ on
    // purpose, since only direction may matter.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},     {{0, 0, 1}, {0, -1, 0}},
        {{1, 2, 3}, {-2, 0.5f, 1}}, {{0, 0, 2}, {0, 0, 5}},  // same direction: identity
        {{0, 0, 1}, {0, 0, -1}},  // opposite directions: a half turn about an axis across from
        {{1, 0, 0}, {-3, 0, 0}},  // opposite along x, where from × right vanishes
        {{1, 1, 0}, {-1, -1, 0}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.normalized(), c.to.normalized())) << c.from.x << c.from.y << c.from.z;
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
        // For opposite directions the turn is 180°, so w = cos 90° = 0 and the vector part is the
        // axis, which must be perpendicular to from.
        if (Vector3::Dot(c.from.normalized(), c.to.normalized()) < -0.999f) {
            EXPECT_NEAR(q.w, 0.0f, 1e-6f);
            EXPECT_NEAR(Vector3::Dot({q.x, q.y, q.z}, c.from), 0.0f, 1e-6f);
        }
    }
    EXPECT_EQ(Quaternion::FromToRotation({0, 0, 0}, {1, 0, 0}), Quaternion::identity());
    // The camera-down turn: forward (0, 0, 1) to (0, −1, 0) is a quarter turn about +x.
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward(), {0, -1, 0}),
                             Quaternion::AngleAxis(90, Vector3::right())));
}

TEST(Math, LookRotationPointsForwardWithUpOnUpsSide) {
    // None of these is vertical, so up × forward does not vanish and the general path of
    // LookRotation runs.
    const Vector3 forwards[] = {{1, 0, 0}, {0, 0, -1}, {1, -1, 2}, {-0.3f, 0.8f, -0.2f}};
    for (Vector3 f : forwards) {
        Quaternion q = Quaternion::LookRotation(f);
        EXPECT_TRUE(Near(q * Vector3::forward(), f.normalized()));
        Vector3 up = q * Vector3::up();
        EXPECT_GT(up.y, 0.0f);
        EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0.0f, 1e-5f);  // no roll
    }
    // Forward +x with up +y gives right = up × forward = −z, the same axes as a quarter turn about
    // y.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({1, 0, 0}), Quaternion::Euler(0, 90, 0)));
    EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::identity());
    // Up along forward: the shortest turn from +z.
    EXPECT_TRUE(Near(Quaternion::LookRotation({0, 1, 0}) * Vector3::forward(), {0, 1, 0}));
}

TEST(Math, QuaternionsAgreeWithGlm) {
    std::vector<Quaternion> qs = RandomRotations(20);
    const Vector3 v(0.3f, -1.7f, 2.2f);
    // Each rotation is paired with its neighbour, 19 pairs from 20. Writing i + 1 < size avoids
    // the unsigned wrap that size − 1 would have on an empty list.
    for (size_t i = 0; i + 1 < qs.size(); ++i) {
        Quaternion a = qs[i], b = qs[i + 1];
        EXPECT_TRUE(Near(a * v, Vector3(glm::rotate(a.glm(), v.glm()))));
        // a * b applies b first.
        EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
        EXPECT_TRUE(SameRotation(a * b, Quaternion(a.glm() * b.glm())));
        EXPECT_TRUE(Near(Matrix4x4::Rotate(a).glm(), glm::mat4_cast(a.glm())));
        EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v));
    }
    // The dot product is cos 45°, and twice its arc cosine is 90°.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
}

TEST(Math, MatricesAgreeWithGlm) {
    std::vector<Quaternion> qs = RandomRotations(5);
    for (Quaternion q : qs) {
        // Unequal scales expose a wrong multiplication order, and the negative one makes the
        // matrix mirror.
        Vector3 t(1, -2, 3), s(2, 0.5f, -1.5f);
        Matrix4x4 m = Matrix4x4::TRS(t, q, s);
        glm::mat4 g = glm::translate(glm::mat4(1), t.glm()) * glm::mat4_cast(q.glm()) *
                      glm::scale(glm::mat4(1), s.glm());
        EXPECT_TRUE(Near(m.glm(), g));
        EXPECT_EQ(m, Matrix4x4::Translate(t) * Matrix4x4::Rotate(q) * Matrix4x4::Scale(s)) << "T × R × S";
        EXPECT_TRUE(Near(m.inverse().glm(), glm::inverse(g), 1e-4f));
        EXPECT_TRUE(Near(m * m.inverse(), Matrix4x4::identity(), 1e-5f));
        // A rotation has determinant 1 and a translation adds nothing, so only the scales remain:
        // 2 × 0.5 × −1.5 = −1.5 for every q.
        EXPECT_NEAR(m.determinant(), s.x * s.y * s.z, 1e-4f);
        // A × B applies B first.
        Vector3 p(0.5f, 4, -1);
        EXPECT_TRUE(Near((m * Matrix4x4::Translate({0, 1, 0})).MultiplyPoint3x4(p),
                         m.MultiplyPoint3x4(p + Vector3(0, 1, 0)), 1e-4f));
    }
    // Singular: the zero matrix instead of infinities.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
}

TEST(Math, RowsColumnsAndPoints) {
    Matrix4x4 m = Matrix4x4::Translate({5, 6, 7});
    EXPECT_EQ(m.GetColumn(3), Vector4(5, 6, 7, 1));
    EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 5));
    EXPECT_EQ(m(1, 3), 6.0f);
    // Entry 12 is column 3, row 0 (3 × 4 + 0), the x of the translation, while m(1, 3) above takes
    // the row first.
    EXPECT_EQ(m.data()[12], 5.0f) << "column-major storage";
    EXPECT_EQ(m.MultiplyVector({1, 1, 1}), Vector3(1, 1, 1));
    Matrix4x4 p = Matrix4x4::Perspective(90, 1, 1, 10);
    Vector3 q(1, 1, -2);
    Vector4 c = p * Vector4(q, 1);
    // Here w = 2, so MultiplyPoint must divide by it and give x = 0.5; MultiplyPoint3x4 on the
    // next line must skip the divide and leave x = 1.
    EXPECT_TRUE(Near(p.MultiplyPoint(q), Vector3(c.x / c.w, c.y / c.w, c.z / c.w)));
    EXPECT_TRUE(Near(p.MultiplyPoint3x4(q), c.xyz()));
}

TEST(Math, ProjectionsAgreeWithGlmAndTheWorkedNumbers) {
    // Perspective takes its field of view in degrees and glm takes radians, hence the factor.
    EXPECT_TRUE(Near(Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000).glm(),
                     glm::perspective(60 * engine::kDeg2Rad, 1.5f, 0.3f, 1000.0f), 1e-4f));
    EXPECT_TRUE(Near(Matrix4x4::Ortho(-3, 5, -2, 4, 0.5f, 40).glm(),
                     glm::ortho(-3.0f, 5.0f, -2.0f, 4.0f, 0.5f, 40.0f)));

    // A square top-down view of side S from near 1 to far 50.
    const float S = 16;
    Matrix4x4 o = Matrix4x4::Ortho(-S / 2, S / 2, -S / 2, S / 2, 1, 50);
    EXPECT_FLOAT_EQ(o(0, 0), 2 / S);
    EXPECT_FLOAT_EQ(o(1, 1), 2 / S);
    EXPECT_FLOAT_EQ(o(2, 2), -2.0f / 49);
    // The depth row is −2 / (50 − 1) and −(50 + 1) / (50 − 1). At z = −1 that gives 2/49 − 51/49 =
    // −1, and at z = −50 it gives 100/49 − 51/49 = 1.
    EXPECT_FLOAT_EQ(o(2, 3), -51.0f / 49);
    EXPECT_FLOAT_EQ(o(3, 3), 1);
    EXPECT_FLOAT_EQ(o.MultiplyPoint({0, 0, -1}).z, -1);
    EXPECT_FLOAT_EQ(o.MultiplyPoint({0, 0, -50}).z, 1);
}

TEST(Math, DeviceProjectionUnderBothClipConventions) {
    Matrix4x4 persp = Matrix4x4::Perspective(50, 1.25f, 0.5f, 200);
    Matrix4x4 ortho = Matrix4x4::Ortho(-4, 4, -3, 3, 1, 50);
    const ClipConvention gl = ClipConvention::GL(), zo = ClipConvention::ZeroToOneTopFirst();
    for (bool intoTexture : {false, true}) {
        // GL keeps the projection as it is: textures are bottom-first there too.
        EXPECT_EQ(Matrix4x4::DeviceProjection(persp, intoTexture, gl), persp);
    }
    EXPECT_TRUE(Near(Matrix4x4::DeviceProjection(persp, false, zo).glm(),
                     glm::perspectiveRH_ZO(50 * engine::kDeg2Rad, 1.25f, 0.5f, 200.0f), 1e-4f));
    EXPECT_TRUE(Near(Matrix4x4::DeviceProjection(ortho, false, zo).glm(),
                     glm::orthoRH_ZO(-4.f, 4.f, -3.f, 3.f, 1.f, 50.f)));

    // Rendering into a texture on a top-first device flips y and nothing else.
    Matrix4x4 flipped = Matrix4x4::DeviceProjection(persp, true, zo);
    Matrix4x4 plain = Matrix4x4::DeviceProjection(persp, false, zo);
    // One point between the planes, one on the near plane and one on the far plane, with both
    // signs of y.
    const Vector3 pts[] = {{1, 2, -3}, {-0.5f, -0.25f, -0.5f}, {3, -4, -200}};
    for (Vector3 p : pts) {
        Vector3 a = plain.MultiplyPoint(p), b = flipped.MultiplyPoint(p);
        EXPECT_TRUE(Near(b, {a.x, -a.y, a.z}));
    }
    // Depth 0 at the near plane and 1 at the far plane.
    EXPECT_NEAR(plain.MultiplyPoint({0, 0, -0.5f}).z, 0, 1e-5f);
    EXPECT_NEAR(plain.MultiplyPoint({0, 0, -200}).z, 1, 1e-4f);
}

TEST(Math, ObliqueNearPlaneClipsAtThePlane) {
    Matrix4x4 p = Matrix4x4::Perspective(60, 1, 0.3f, 100);
    struct Case {
        Vector4 plane;  // view space, kept side positive, the eye on the negative side
    };
    // The first plane is −z − 2 = 0, that is z = −2 with everything farther away kept; the eye at
    // the origin gives −2, the negative side.
    const Case cases[] = {{{0, 0, -1, -2}},
                          {Vector4(Vector3(0, 0.6f, -0.8f), -3)},
                          {Vector4(Vector3(0.5f, -0.5f, -0.7f).normalized(), -1)}};
    for (const Case& c : cases) {
        Matrix4x4 o = Matrix4x4::ObliqueNearPlane(p, c.plane);
        // x and y are untouched.
        EXPECT_EQ(o.GetRow(0), p.GetRow(0));
        EXPECT_EQ(o.GetRow(1), p.GetRow(1));
        // With w also unchanged, the perspective divide stays the same, so only the depth row may
        // differ.
        EXPECT_EQ(o.GetRow(3), p.GetRow(3));
        // Points on the plane land on the near clip plane; points on the kept side lie inside.
        Vector3 n = c.plane.xyz();
        // The point of the plane nearest the eye, from n · q + w = 0; for the first case (0, 0,
        // −2).
        Vector3 onPlane = n * (-c.plane.w / n.sqrMagnitude());
        // Perpendicular to n, so adding it stays on the plane. It needs an n that is not along x,
        // which holds for all three cases.
        Vector3 across = Vector3::Cross(n, Vector3::right()).normalized() * 0.2f;
        for (Vector3 q : {onPlane, onPlane + across}) EXPECT_NEAR(o.MultiplyPoint(q).z, -1, 1e-4f);
        Vector3 kept = onPlane + n * 0.5f;
        float z = o.MultiplyPoint(kept).z;
        EXPECT_GT(z, -1);
        EXPECT_LT(z, 1);
    }
    // Planes the method cannot use leave the projection as it is.
    EXPECT_EQ(Matrix4x4::ObliqueNearPlane(p, {0, 0, 0, 0}), p);
}

TEST(Math, BoundsRectAndColor) {
    // A box from a position and a scale: (10, 0, 5) with size (4, 2, 6).
    Bounds b({10, 0, 5}, {4, 2, 6});
    // The second argument is the full size, so half of it goes each way: 10 ± 2, 0 ± 1, 5 ± 3.
    EXPECT_EQ(b.min(), Vector3(8, -1, 2));
    EXPECT_EQ(b.max(), Vector3(12, 1, 8));
    EXPECT_TRUE(b.Contains({12, 1, 8}));
    EXPECT_FALSE(b.Contains({12.01f, 1, 8}));
    b.Encapsulate(Vector3(0, 0, 0));
    EXPECT_EQ(b.min(), Vector3(0, -1, 0));
    EXPECT_EQ(b.max(), Vector3(12, 1, 8));
    // This box spans x from 12 to 14 and only touches b at x = 12, which counts as intersecting;
    // the next starts at 13 and misses.
    EXPECT_TRUE(b.Intersects(Bounds({13, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({14, 0, 0}, {2, 2, 2})));

    engine::Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({10, 2}));
    // Unlike Bounds, rectangles sharing just the edge x = 10 do not overlap.
    EXPECT_FALSE(r.Overlaps(engine::Rect(10, 0, 3, 3)));

    // Out-of-range channels clamp to 0 and 255, and 0.5 × 255 = 127.5 rounds up to 128.
    EXPECT_EQ(engine::Color32::FromColor({1.2f, 0.5f, -1, 1}), (engine::Color32{255, 128, 0, 255}));
    EXPECT_EQ((engine::Color32{255, 0, 51, 255}.ToColor()), engine::Color(1, 0, 0.2f, 1));
}

TEST(Math, FrustumCullingOfBoxes) {
    // The camera at the origin looking along −z (view = identity).
    Matrix4x4 vp = Matrix4x4::Perspective(60, 1, 0.3f, 100);
    auto planes = GeometryUtility::CalculateFrustumPlanes(vp);
    // Unit normals make each plane's distance term a length in world units, as the near and far
    // checks below rely on.
    for (const auto& pl : planes) EXPECT_NEAR(pl.normal.magnitude(), 1, 1e-5f);
    EXPECT_GT(planes[0].normal.x, 0) << "left plane faces right";
    EXPECT_LT(planes[1].normal.x, 0);
    EXPECT_GT(planes[2].normal.y, 0) << "bottom plane faces up";
    EXPECT_LT(planes[3].normal.y, 0);
    EXPECT_LT(planes[4].normal.z, 0) << "near plane faces the view";
    // The near plane's normal is (0, 0, −1), so −z + d = 0 at z = −0.3 gives d = −0.3. The far
    // normal is (0, 0, 1), so z = −100 gives d = 100.
    EXPECT_NEAR(planes[4].distance, -0.3f, 1e-4f);
    EXPECT_NEAR(planes[5].distance, 100, 1e-2f);

    struct Case {
        const char* name;
        Bounds box;
        bool visible;
    };
    // At z = −10 the view reaches 10 × tan 30° ≈ 5.77 to each side, so the box from x = −7 to −5
    // crosses the left plane. The largest box has no corner inside the view, so testing corners
    // for containment alone would miss it.
    const Case cases[] = {
        {"inside", Bounds({0, 0, -10}, {2, 2, 2}), true},
        {"outside to the right", Bounds({50, 0, -10}, {2, 2, 2}), false},
        {"straddling the left plane", Bounds({-6, 0, -10}, {2, 2, 2}), true},
        {"straddling the near plane", Bounds({0, 0, 0}, {1, 1, 1}), true},
        {"behind the camera", Bounds({0, 0, 10}, {2, 2, 2}), false},
        {"beyond the far plane", Bounds({0, 0, -150}, {2, 2, 2}), false},
        {"straddling the far plane", Bounds({0, 0, -100}, {2, 2, 2}), true},
        {"larger than the view", Bounds({0, 0, -50}, {500, 500, 500}), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.visible) << c.name;

    // Moved camera: world-to-camera of a camera at (0, 0, 20) looking along −z still sees the origin.
    Matrix4x4 moved = vp * Matrix4x4::Translate({0, 0, -20});
    // Planes taken from projection × view are in world space, so boxes are tested untransformed:
    // the origin sits 20 in front of the camera, z = 30 lies 10 behind it.
    auto movedPlanes = GeometryUtility::CalculateFrustumPlanes(moved);
    EXPECT_TRUE(GeometryUtility::TestPlanesAABB(movedPlanes, Bounds({0, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(GeometryUtility::TestPlanesAABB(movedPlanes, Bounds({0, 0, 30}, {1, 1, 1})));
}

}  // namespace
