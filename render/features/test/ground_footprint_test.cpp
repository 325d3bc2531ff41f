// The ground-footprint view: it holds every ground point the camera sees at every tilt, heading and
// aspect, keeps the plain size where that already covers, and never gives a non-finite matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/graphics_device.h"
#include "render/features/ground_footprint_projection.h"

namespace render {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using engine::Vector4;

bool Finite(const Matrix4x4& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.data()[i])) return false;
    return true;
}

struct Pose {
    std::string name;
    Vector3 position;
    Quaternion rotation;
    float aspect;
};

// Tilted down by `tilt` degrees, heading `heading` degrees about the vertical.
Quaternion Looking(float tilt, float heading) {
    return Quaternion::Euler(tilt, heading, 0);
}

std::vector<Pose> CameraTable() {
    std::vector<Pose> poses;
    for (float aspect : {16.0f / 9.0f, 9.0f / 16.0f}) {
        const std::string shape = aspect > 1 ? "landscape" : "portrait";
        poses.push_back({"straight down " + shape, {3, 12, -4}, Looking(90, 0), aspect});
        for (float tilt : {20.0f, 45.0f, 60.0f})
            for (float heading : {0.0f, 30.0f, 45.0f, 90.0f, 135.0f})
                poses.push_back({"tilt " + std::to_string(int(tilt)) + " heading " +
                                     std::to_string(int(heading)) + " " + shape,
                                 {-2, 10, 5},
                                 Looking(tilt, heading),
                                 aspect});
    }
    return poses;
}

TEST(GroundFootprint, CoversEveryGroundPointOfEveryCameraOfTheTable) {
    engine::GraphicsDevice::SetClipConvention(engine::ClipConvention::GL());
    for (const Pose& pose : CameraTable()) {
        SCOPED_TRACE(pose.name);
        const GroundFootprint fp =
            GroundFootprintProjection(pose.position, pose.rotation, 60, pose.aspect, false);
        ASSERT_TRUE(Finite(fp.viewProjection));
        EXPECT_EQ(fp.viewProjection, fp.projection * fp.view);
        Vector3 points[4];
        GroundFootprintPoints(pose.position, pose.rotation, 60, pose.aspect, points);
        for (const Vector3& h : points) {
            EXPECT_NEAR(h.y, 0, 1e-3);
            const Vector4 clip = fp.viewProjection * Vector4(h, 1);
            EXPECT_LE(std::abs(clip.x / clip.w), 1 + 1e-4) << h.x << "," << h.z;
            EXPECT_LE(std::abs(clip.y / clip.w), 1 + 1e-4) << h.x << "," << h.z;
            // 20 units below the view, inside its depth range of 1 to 50.
            EXPECT_GT(clip.z / clip.w, -1);
            EXPECT_LT(clip.z / clip.w, 1);
        }
    }
}

// Looking straight down the heading frame is the world's: the view is symmetric about the point
// below the camera, and its size is the footprint's width, which already holds its depth.
TEST(GroundFootprint, StraightDownIsSymmetricAboutThePointBelowAndKeepsThePlainSize) {
    const float height = 10, aspect = 16.0f / 9.0f;
    const GroundFootprint fp = GroundFootprintProjection({1, height, 2}, Looking(90, 0), 60, aspect, false);
    const float a = std::tan(30 * 0.017453292f);
    EXPECT_NEAR(fp.size, 2 * height * a * aspect, 1e-3);
    const Vector4 centre = fp.viewProjection * Vector4(1, 0, 2, 1);
    EXPECT_NEAR(centre.x, 0, 1e-5);
    // The view is moved by one unit along its up axis (the heading), so the centre sits off by 2 / size.
    EXPECT_NEAR(centre.y, 2 / fp.size, 1e-5);
    // The depth row: the ground 20 units below; the view sees 1 to 50 units down.
    EXPECT_NEAR(centre.z, (-2.0f / 49) * -20 - 51.0f / 49, 1e-5);
}

// The view sits 20 units above the ground and sees from 1 to 50 units below itself.
TEST(GroundFootprint, SeesFrom19UnitsAboveTheGroundTo30Below) {
    const GroundFootprint fp = GroundFootprintProjection({0, 10, 0}, Looking(60, 30), 60, 1.5f, false);
    struct Case {
        float height;
        bool seen;
    };
    const Case cases[] = {{18.9f, true}, {19.1f, false}, {-29.9f, true}, {-30.1f, false}, {0, true}};
    for (const Case& c : cases) {
        const Vector4 clip = fp.viewProjection * Vector4(0, c.height, 0, 1);
        const float z = clip.z / clip.w;
        EXPECT_EQ(z > -1 && z < 1, c.seen) << c.height;
    }
}

// Tilted only 20 degrees down, the upper corner rays point up: their backward extensions meet the
// ground behind the camera, and those points count like the others.
TEST(GroundFootprint, UpwardCornerRaysMeetTheGroundBehindTheCamera) {
    Vector3 points[4];
    GroundFootprintPoints({0, 10, 0}, Looking(20, 0), 60, 16.0f / 9, points);
    EXPECT_LT(points[0].z, 0) << "upper right, behind";
    EXPECT_LT(points[2].z, 0) << "upper left, behind";
    EXPECT_GT(points[1].z, 0) << "lower right, ahead";
    EXPECT_GT(points[3].z, 0) << "lower left, ahead";
}

TEST(GroundFootprint, DegenerateCamerasGiveFiniteMatrices) {
    struct Case {
        const char* what;
        Vector3 position;
        Quaternion rotation;
        float fov;
    };
    const Case cases[] = {
        {"corner rays parallel to the ground", {0, 5, 0}, Quaternion::identity(), 0},
        {"camera on the ground", {4, 0, 4}, Looking(45, 30), 60},
        {"looking straight up", {0, 5, 0}, Looking(-90, 0), 60},
        {"looking at the horizon", {0, 5, 0}, Looking(0, 45), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GroundFootprint fp = GroundFootprintProjection(c.position, c.rotation, c.fov, 1.5f, false);
        EXPECT_TRUE(Finite(fp.view));
        EXPECT_TRUE(Finite(fp.viewProjection));
        EXPECT_GE(fp.size, kMinFootprintSize);
        EXPECT_LE(fp.size, kMaxFootprintSize);
    }
    Vector3 points[4];
    GroundFootprintPoints({2, 5, 3}, Quaternion::identity(), 0, 1, points);
    for (const Vector3& h : points) EXPECT_EQ(h, (Vector3{2, 0, 3})) << "the point below the camera";
}

TEST(GroundFootprint, AFlippedCameraFlipsTheDeviceProjection) {
    engine::GraphicsDevice::SetClipConvention(engine::ClipConvention::ZeroToOneTopFirst());
    const GroundFootprint plain = GroundFootprintProjection({0, 10, 0}, Looking(50, 20), 60, 1.5f, false);
    const GroundFootprint flipped = GroundFootprintProjection({0, 10, 0}, Looking(50, 20), 60, 1.5f, true);
    engine::GraphicsDevice::SetClipConvention(engine::ClipConvention::GL());
    EXPECT_EQ(plain.view, flipped.view);
    EXPECT_NEAR(plain.projection(1, 1), -flipped.projection(1, 1), 1e-6);
}

}  // namespace
}  // namespace render
