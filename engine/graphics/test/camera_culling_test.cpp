// Cameras (matrices, sizes, device form), mesh renderers (materials, queue, world bounds) and culling.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/culling.h"
#include "engine/graphics/test/render_fixture.h"

namespace rendertest {
namespace {

// Compares by component with a small tolerance, since rotations bring in sines and cosines that do
// not come out exact.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(RenderTest, CameraViewLooksAlongMinusZOfItsFrame) {
    Camera* camera = MakeCamera("Main");
    camera->gameObject()->transform()->SetPosition({0, 5, 0});
    camera->gameObject()->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +x
    const Matrix4x4 view = camera->worldToCameraMatrix();
    // The point lies 10 units ahead of the camera along +x, which view space puts at z = -10. The
    // next one lies 1 unit above the camera and so keeps y = 1.
    ExpectNear(view.MultiplyPoint3x4({10, 5, 0}), {0, 0, -10});
    ExpectNear(view.MultiplyPoint3x4({0, 6, 0}), {0, 1, 0});
    ExpectNear(camera->cameraToWorldMatrix().MultiplyPoint3x4({0, 0, -10}), {10, 5, 0});
    // The view direction maps to the centre of the clip square.
    const Vector4 clip = camera->WorldToClip({10, 5, 0});
    // Clip coordinates are divided by w before comparing, as the centre of the square is at 0 only
    // after the perspective divide.
    EXPECT_NEAR(clip.x / clip.w, 0, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w, 0, 1e-5f);
}

// Goes through the sources of the camera's size in turn: the 1280 x 720 screen, a part of it, then
// a texture. The projection must follow each change without being told, until a matrix is set by
// hand.
TEST_F(RenderTest, CameraSizesAspectAndProjectionFollowItsTargetAndSettings) {
    Camera* camera = MakeCamera("Main");
    EXPECT_EQ(camera->pixelWidth(), 1280);
    EXPECT_FLOAT_EQ(camera->aspect(), 1280.0f / 720.0f);
    // Half the width of 1280 gives 640 pixels at the full height of 720, so the aspect in the
    // projection below changes as well.
    camera->rect = Rect(0, 0, 0.5f, 1);
    EXPECT_EQ(camera->pixelWidth(), 640);
    EXPECT_EQ(camera->pixelRect(), Rect(0, 0, 640, 720));
    EXPECT_EQ(camera->projectionMatrix(), Matrix4x4::Perspective(60, 640.0f / 720.0f, 0.3f, 100));
    camera->SetTargetTexture(std::make_shared<RenderTexture>(RenderTextureDescriptor(256, 128)));
    // Back to the full rectangle, so that the sizes below are those of the texture alone: 256
    // wide, with an aspect of 256 / 128 = 2.
    camera->rect = Rect(0, 0, 1, 1);
    EXPECT_EQ(camera->pixelWidth(), 256);
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    camera->orthographic = true;
    // The size is half the height of the view. With an aspect of 2 it gives 4 x 2 = 8 to each
    // side, hence the bounds -8 to 8 and -4 to 4.
    camera->orthographicSize = 4;
    EXPECT_EQ(camera->projectionMatrix(), Matrix4x4::Ortho(-8, 8, -4, 4, 0.3f, 100));
    const Matrix4x4 fixed = Matrix4x4::Scale({2, 2, 2});
    // A matrix set by hand replaces the computed one until it is reset, after which the
    // orthographic settings count again.
    camera->SetProjectionMatrix(fixed);
    EXPECT_EQ(camera->projectionMatrix(), fixed);
    camera->ResetProjectionMatrix();
    EXPECT_EQ(camera->projectionMatrix(), Matrix4x4::Ortho(-8, 8, -4, 4, 0.3f, 100));
}

TEST_F(RenderTest, DeviceFormFlipsOnlyTextureTargetsOfADeviceThatFlipsThem) {
    Camera* camera = MakeCamera("Main");
    const auto texture = std::make_shared<RenderTexture>(RenderTextureDescriptor(64, 64));
    struct Case {
        ClipConvention device;
        bool intoTexture;
        bool flipped;
    };
    // All four pairings of device and target. Only the last one, a texture on the device whose
    // convention is top first, may flip.
    for (const Case c : {Case{ClipConvention::GL(), false, false}, Case{ClipConvention::GL(), true, false},
                         Case{ClipConvention::ZeroToOneTopFirst(), false, false},
                         Case{ClipConvention::ZeroToOneTopFirst(), true, true}}) {
        GraphicsDevice::SetClipConvention(c.device);
        // A null texture sends the camera back to the screen, so each case is independent of the
        // one before.
        camera->SetTargetTexture(c.intoTexture ? texture : nullptr);
        EXPECT_EQ(camera->projectionFlipped(), c.flipped);
        EXPECT_EQ(camera->deviceProjectionMatrix(),
                  Matrix4x4::DeviceProjection(camera->projectionMatrix(), c.intoTexture, c.device));
    }
}

// The list is expected in the order the cameras were made. Disabling the component and
// deactivating its object are tried separately, as either one must take a camera out.
TEST_F(RenderTest, CamerasRegisterWhileEnabledOnActiveObjects) {
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{a, b}));
    a->SetEnabled(false);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{b}));
    // With A disabled, the main camera has to be the one still registered.
    EXPECT_EQ(Camera::main(), b);
    b->gameObject()->SetActive(false);
    EXPECT_TRUE(Camera::allCameras().empty());
    // Tearing the player down must leave no stale pointers in the list.
    player.reset();
    EXPECT_TRUE(Camera::allCameras().empty());
}

TEST_F(RenderTest, RendererQueueMaterialsAndWorldBounds) {
    auto shader = MakeShader("Test/Opaque");
    auto shared = MakeMaterial("Shared", shader);
    MeshRenderer* a = MakeRenderer("A", {0, 0, 10}, shared);
    MeshRenderer* b = MakeRenderer("B", {0, 0, 10}, shared);
    EXPECT_EQ(a->RenderQueueOf(0), RenderQueue::kGeometry);
    shared->SetRenderQueue(3000);
    // The queue was changed on the shared material after B was made, so B has to look it up
    // through the material and not keep the earlier 2000.
    EXPECT_EQ(b->RenderQueueOf(0), 3000);
    // A's own instance: a change to it reaches neither the asset nor B.
    a->material()->SetFloat("_X", 2);
    // After material() the renderer's shared material is its own instance. The asset never
    // received _X and still reads 0, and B still points at the asset.
    EXPECT_NE(a->sharedMaterial(), shared);
    EXPECT_EQ(shared->GetFloat("_X"), 0.0f);
    EXPECT_EQ(b->sharedMaterial(), shared);

    Transform* t = a->gameObject()->transform();
    t->SetPosition({1, 2, 3});
    t->SetRotation(Quaternion::Euler(0, 45, 0));
    t->SetLocalScale({2, 1, 1});
    const Bounds box = a->bounds();
    ExpectNear(box.center, {1, 2, 3});
    // A 2 x 1 x 1 box turned 45 degrees about y reaches (1 + 0.5) × cos 45° from its centre along x and z.
    ExpectNear(box.extents, {1.5f * std::sqrt(0.5f), 0.5f, 1.5f * std::sqrt(0.5f)});
    // A child follows its parent.
    MeshRenderer* child = MakeRenderer("Child", {0, 0, 0}, shared);
    // With false the child keeps its local position of (0, 0, 0), which puts its centre on that of
    // the parent.
    child->gameObject()->transform()->SetParent(t, false);
    ExpectNear(child->bounds().center, {1, 2, 3});
}

TEST_F(RenderTest, CullingKeepsWhatTheFrustumSeesOnTheCameraLayers) {
    Camera* camera = MakeCamera("Main");
    // Every layer but 5 is drawn, which the last case below relies on.
    camera->cullingMask = ~(1u << 5);
    auto material = MakeMaterial("M", MakeShader("Test/Opaque"));
    // At z = 10 the frustum's right edge lies at x = tan(30°) × aspect × 10 ≈ 10.26.
    const float edge = std::tan(30.0f * kDeg2Rad) * (1280.0f / 720.0f) * 10.0f;
    struct Case {
        const char* name;
        Vector3 position;
        int layer;
        bool visible;
    };
    // The boxes are 1 unit wide, so each reaches 0.5 from its position. At edge + 0.4 the left
    // side is still 0.1 inside the edge. At z = 101 the box starts at 100.5, past the far plane at
    // 100. At z = 0.5 it runs from 0 to 1 and crosses the near plane at 0.3.
    const Case cases[] = {
        {"inside", {0, 0, 10}, 0, true},
        {"outside to the right", {edge + 5, 0, 10}, 0, false},
        {"straddling the right edge", {edge + 0.4f, 0, 10}, 0, true},
        {"behind the camera", {0, 0, -10}, 0, false},
        {"beyond the far plane", {0, 0, 101}, 0, false},
        {"straddling the near plane", {0, 0, 0.5f}, 0, true},
        {"on a layer the camera does not draw", {0, 0, 10}, 5, false},
    };
    std::vector<MeshRenderer*> renderers;
    // Pushed in the order of the cases, so that renderers[i] belongs to cases[i] in the check
    // below.
    for (const Case& c : cases) renderers.push_back(MakeRenderer(c.name, c.position, material, c.layer));
    // These two stand where a visible box would be, so only being disabled or having no mesh can
    // keep them out. They are not in the table; the total count below catches them.
    MeshRenderer* disabled = MakeRenderer("disabled", {0, 0, 10}, material);
    disabled->SetEnabled(false);
    MeshRenderer* meshless = MakeRenderer("meshless", {0, 0, 10}, material);
    meshless->SetMesh(nullptr);

    CullingResults results;
    CullNow(*camera, results);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const bool found = std::any_of(results.visibleRenderers.begin(), results.visibleRenderers.end(),
                                       [&](const VisibleRenderer& v) { return v.renderer == renderers[i]; });
        EXPECT_EQ(found, cases[i].visible) << cases[i].name;
    }
    // Inside, straddling the right edge and straddling the near plane.
    EXPECT_EQ(results.visibleRenderers.size(), 3u);
    // Moving a renderer moves its box: the culling sees the new pose.
    renderers[1]->gameObject()->transform()->SetPosition({0, 0, 20});
    // Cull on its own still uses the box from before the move, so the count stays at 3. CullNow
    // then sees the renderer at its new place inside the frustum, which makes 4.
    Cull(*camera, results);
    EXPECT_EQ(results.visibleRenderers.size(), 3u) << "boxes are refreshed once a frame";
    CullNow(*camera, results);
    EXPECT_EQ(results.visibleRenderers.size(), 4u);
}

}  // namespace
}  // namespace rendertest
