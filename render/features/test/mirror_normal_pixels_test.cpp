// The mirror and the screen-space normals replayed on OpenGL ES with the demo's shaders: reflected
// boxes land in the reflection texture where the camera sees their mirror images, only on the mirror
// surface and only from above the plane; a tilted plane's pixels decode to its normal. Images go to
// test-output/render.
#include <gtest/gtest.h>

#include <cmath>

#include "render/features/mirror_reflection_render.h"
#include "render/features/render_normal_to_screen_space.h"
#include "render/features/test/replay_fixture.h"

namespace render::testing {
namespace {

using namespace replay;

constexpr int kMirrorLayer = 4;
constexpr int kReflectionLayer = 5;

class MirrorPixels : public ReplayTest {
  protected:
    void TearDown() override {
        MirrorReflectionRender::Enabled = false;
        ReplayTest::TearDown();
    }
    MeshRenderer* Box(const std::string& name, Vector3 position, Color colour) {
        auto material = std::make_shared<Material>(unlit, name);
        material->SetColor("_Color", colour);
        MeshRenderer* r = GameObject::Create(name)->AddComponent<MeshRenderer>();
        r->SetMesh(BoxMesh());
        r->SetSharedMaterial(material);
        r->transform()->SetPosition(position);
        r->gameObject()->SetLayer(kReflectionLayer);
        return r;
    }
    std::shared_ptr<Shader> unlit = DemoShader("unlit", "Vandrel/Unlit");
};

// The (x, y) pixel a world point lands on.
std::pair<int, int> PixelOf(const gles::RgbaImage& image, const Matrix4x4& vp, Vector3 p) {
    const Vector4 clip = vp * Vector4(p, 1);
    return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(image.width)),
            static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(image.height))};
}

::testing::AssertionResult IsColour(const std::uint8_t* p, int r, int g, int b) {
    if (std::abs(p[0] - r) <= 8 && std::abs(p[1] - g) <= 8 && std::abs(p[2] - b) <= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2])
                                         << ") is not (" << r << ", " << g << ", " << b << ")";
}

TEST_F(MirrorPixels, ReflectionsShowOnlyOnTheMirrorMirroredAndNeverFromBelowThePlane) {
    Screen::SetResolution(320, 200);
    Camera* camera = CameraAt({0, 4, -7}, {0, 0, 0});
    UseWithCapture({Entry("MirrorReflectionRender", {{"mirrorlayerMask", 1 << kMirrorLayer},
                                                     {"reflectionlayerMask", 1 << kReflectionLayer}})},
                   {{"_mirrorReflectionRenderTarget", RenderTextureDescriptor(160, 100)}});
    MirrorReflectionRender::Enabled = true;
    // The mirror surface: the floor from x = -4 to 0; it marks stencil bit 3 and draws no colour.
    MeshRenderer* mirror = GameObject::Create("Mirror")->AddComponent<MeshRenderer>();
    mirror->SetMesh(QuadMesh("Mirror", {{{-4, 0, -3}, {0, 0, -3}, {0, 0, 7}, {-4, 0, 7}, {0, 1, 0}}}));
    mirror->SetSharedMaterial(
        std::make_shared<Material>(DemoShader("mirror_stencil", "Vandrel/MirrorStencil"), "Mirror"));
    mirror->gameObject()->SetLayer(kMirrorLayer);
    // Red on top of blue, cyan to their right, all above the mirror; yellow above the bare floor;
    // magenta below the plane, where its mirror image would lie on the mirror.
    const Vector3 red{-2.5f, 1.5f, 0}, blue{-2.5f, 0.5f, 0}, cyan{-0.8f, 0.5f, 0}, yellow{2, 1, 0},
        magenta{-1.5f, -1.2f, 2};
    Box("Red", red, Color(1, 0, 0, 1));
    Box("Blue", blue, Color(0, 0, 1, 1));
    Box("Cyan", cyan, Color(0, 1, 1, 1));
    Box("Yellow", yellow, Color(1, 1, 0, 1));
    Box("Magenta", magenta, Color(1, 0, 1, 1));
    RenderAndReplay();
    const gles::RgbaImage reflection = Captured(0), screen = Screenshot();
    Save(reflection, "mirror_reflection");
    Save(screen, "mirror_screen");

    const Matrix4x4 vp = camera->projectionMatrix() * camera->worldToCameraMatrix();
    const auto mirrored = [](Vector3 p) { return Vector3(p.x, -p.y, p.z); };
    EXPECT_TRUE(IsColour(Sample(reflection, vp, mirrored(red)), 255, 0, 0));
    EXPECT_TRUE(IsColour(Sample(reflection, vp, mirrored(blue)), 0, 0, 255));
    EXPECT_TRUE(IsColour(Sample(reflection, vp, mirrored(cyan)), 0, 255, 255));
    // Up becomes down: red, above blue on screen, lies below it in the reflection; left stays left.
    EXPECT_LT(PixelOf(screen, vp, red).second, PixelOf(screen, vp, blue).second);
    EXPECT_GT(PixelOf(reflection, vp, mirrored(red)).second, PixelOf(reflection, vp, mirrored(blue)).second);
    EXPECT_LT(PixelOf(reflection, vp, mirrored(red)).first, PixelOf(reflection, vp, mirrored(cyan)).first);
    EXPECT_TRUE(IsColour(Sample(screen, vp, red), 255, 0, 0)) << "the real box, as the camera sees it";
    // Off the mirror the stencil is unmarked: the clear colour, though yellow's image is in view.
    EXPECT_TRUE(IsColour(Sample(reflection, vp, mirrored(yellow)), 0, 0, 0));
    // Below the plane: drawn by the pass, but clipped by the oblique near plane.
    bool magentaDrawn = false;
    const auto records = PassRecords("MirrorStencil");
    for (const auto* d : Of<record::Draw>(records))
        magentaDrawn |= d->renderer == "Magenta";
    EXPECT_TRUE(magentaDrawn);
    EXPECT_TRUE(IsColour(Sample(reflection, vp, mirrored(magenta)), 0, 0, 0));
    // A bare stretch of mirror keeps the clear colour.
    EXPECT_TRUE(IsColour(Sample(reflection, vp, {-3.5f, 0, 5}), 0, 0, 0));
}

class NormalPixels : public ReplayTest {};

TEST_F(NormalPixels, TiltedPlanesDecodeToTheirWorldNormals) {
    Screen::SetResolution(240, 150);
    constexpr int kTerrain = 9, kFootprint = 10;
    Camera* camera = CameraAt({0, 6, -6}, {0, 0, 0});
    UseWithCapture(
        {Entry("RenderNormalToScreenSpace",
               {{"terrainLayerMask", 1 << kTerrain}, {"footprintLayerMask", 1 << kFootprint}})},
        {{"normalRenderTarget", RenderTextureDescriptor(240, 150, RenderTextureFormat::A2B10G10R10)}});
    auto material = std::make_shared<Material>(DemoShader("normal", "Vandrel/Normal"), "Normal");
    struct Plane {
        const char* name;
        Vector3 position;
        Vector3 euler;
        int layer;
    };
    const Plane planes[] = {{"Terrain", {-1.5f, 0, 0}, {20, 0, 25}, kTerrain},
                            {"Footprint", {1.8f, 0.2f, 0.5f}, {-15, 40, -30}, kFootprint},
                            {"Elsewhere", {0, 0, 4}, {0, 0, 0}, 0}};
    for (const Plane& p : planes) {
        MeshRenderer* r = GameObject::Create(p.name)->AddComponent<MeshRenderer>();
        r->SetMesh(FloorMesh(1.2f));
        r->SetSharedMaterial(material);
        r->transform()->SetPosition(p.position);
        r->transform()->SetRotation(Quaternion::Euler(p.euler.x, p.euler.y, p.euler.z));
        r->gameObject()->SetLayer(p.layer);
    }
    RenderAndReplay();
    const gles::RgbaImage normals = Captured(0);
    Save(normals, "screen_space_normals");
    const Matrix4x4 vp = camera->projectionMatrix() * camera->worldToCameraMatrix();
    for (const Plane& p : planes) {
        SCOPED_TRACE(p.name);
        const std::uint8_t* px = Sample(normals, vp, p.position);
        if (p.layer == 0) {
            EXPECT_TRUE(IsColour(px, 0, 255, 0)) << "on no layer of the feature: the clear colour";
            continue;
        }
        const Vector3 expected = Quaternion::Euler(p.euler.x, p.euler.y, p.euler.z) * Vector3(0, 1, 0);
        const Vector3 decoded(px[0] / 255.0f * 2 - 1, px[1] / 255.0f * 2 - 1, px[2] / 255.0f * 2 - 1);
        EXPECT_NEAR((decoded - expected).magnitude(), 0, 0.02f)
            << decoded.x << ", " << decoded.y << ", " << decoded.z;
        EXPECT_EQ(px[3], 255);
    }
    // Where neither layer set has a surface: the clear colour, straight up.
    EXPECT_TRUE(IsColour(normals.at(0, 0), 0, 255, 0));
    EXPECT_EQ(normals.at(0, 0)[3], 255);
}

}  // namespace
}  // namespace render::testing
