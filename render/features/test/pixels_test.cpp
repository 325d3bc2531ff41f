// The masks and the light map replayed on OpenGL ES with the demo's shaders: sampling a mask through
// its published matrix at a cell's position gives that cell's visibility, and the light map holds the
// whole ground footprint of every camera of the table. Images go to test-output/render.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "render/features/cell_quad.h"
#include "render/features/ground_footprint_projection.h"
#include "render/features/test/feature_fixture.h"
#include "render/features/test/replay_fixture.h"
#include "render/features/vandrel_light_render.h"

namespace render::testing {
namespace {

using replay::DemoShader;

// Reads back the matrices that the features publish as shader globals. They hold the values of the
// last frame, so a test must render before it asks for one.
class Pixels : public replay::ReplayTest {
  protected:
    static Matrix4x4 GlobalMatrix(const char* name) { return Shader::GetGlobalMatrix(PropertyToID(name)); }
};

// An empty component, there because the cells take a manager in their constructors.
class Manager : public Component {};

TEST_F(Pixels, EachCellsMaskValueIsItsVisibility) {
    Screen::SetResolution(512, 288);
    CameraAt({0, 12, -10}, {0, 0, 2});
    auto material = std::make_shared<Material>(DemoShader("mask_cell", "Vandrel/MaskCell"), "MaskMaterial");
    material->SetEnableInstancing(true);
    // The order of the capture list sets the index for Captured: 0 is the mask, 1 the second mask.
    // The capture textures are a half and a quarter of the 512 × 288 screen on each side.
    UseWithCapture({Entry("MaskRender", {}, {{"maskMaterial", material}}),
                    Entry("SecondMaskRender", {}, {{"maskMaterial", material}})},
                   {{"maskRenderTarget", RenderTextureDescriptor(256, 144)},
                    {"secondMaskRenderTarget", RenderTextureDescriptor(128, 72)}});
    auto* manager = GameObject::Create("Cells")->AddComponent<Manager>();
    // A field of cells 4 units apart; the fades start a frame apart, so each is at its own value.
    std::vector<std::shared_ptr<GridCell>> cells;
    std::vector<std::shared_ptr<SecondGridCell>> seconds;
    for (int z = -1; z <= 2; ++z)
        for (int x = -2; x <= 2; ++x) {
            const Vector3 p{4.0f * static_cast<float>(x), 0, 4.0f * static_cast<float>(z)};
            cells.push_back(std::make_shared<GridCell>(manager, p, Matrix4x4::Translate(p)));
            MaskRender::RegisterCell(cells.back());
            seconds.push_back(std::make_shared<SecondGridCell>(manager, p, Matrix4x4::Translate(p)));
            SecondMaskRender::RegisterCell(seconds.back());
        }
    // Of the 20 cells, 3, 10 and 17 are made visible at once, those divisible by 4 are left alone
    // and the other 12 start a fade. A frame follows each step, so cell 1 fades for 19 frames of
    // the loop and cell 19 for one.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i % 7 == 3)
            cells[i]->SetVisibility();
        else if (i % 4 != 0)
            cells[i]->ToggleVisibility();
        // A different divisor from the first mask's, so the two masks hold different patterns and
        // a mix-up between them would show.
        if (i % 3 != 1) seconds[i]->ToggleSecondVisibility();
        Frame(0.03);
    }
    // Renders one more frame, which is the one captured. Nothing advances the fades after it, so
    // the visibilities read below are those that were drawn.
    RenderAndReplay();
    const gles::RgbaImage mask = Captured(0), second = Captured(1);
    Save(mask, "mask");
    Save(second, "second_mask");
    const Matrix4x4 maskVP = GlobalMatrix("MaskMatrixVP");
    const Matrix4x4 secondVP = GlobalMatrix("SencondMaskMatrixVP");
    int between = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        const float v = cells[i]->Visibility();
        between += v > 0.05f && v < 0.95f;
        // The mask has 8 bits a channel, so a visibility of 0.5 should read near 127.5; the
        // tolerance of 3 absorbs rounding. The second mask carries two values, the visibility in
        // red and the second layer's in green.
        EXPECT_NEAR(Sample(mask, maskVP, cells[i]->Position())[0], v * 255, 3);
        EXPECT_NEAR(Sample(second, secondVP, seconds[i]->Position())[0], seconds[i]->Visibility() * 255, 3);
        EXPECT_NEAR(Sample(second, secondVP, seconds[i]->Position())[1],
                    seconds[i]->SecondLayerVisibility() * 255, 3);
    }
    // Without this the test could pass on cells that are all fully on or off, which would say
    // nothing about the values between.
    EXPECT_GT(between, 5) << "the field holds cells part way through their fades";
    // Between the cells the mask keeps its clear value.
    EXPECT_EQ(Sample(mask, maskVP, {2, 0, 2})[0], 0);
}

TEST_F(Pixels, TheLightMapHoldsTheFootprintOfEveryCameraOfTheTable) {
    Screen::SetResolution(160, 90);
    constexpr int kLightLayer = 8;
    UseWithCapture({Entry("VandrelLightRender", {{"lightingLayer", 1 << kLightLayer}})},
                   {{"vandrelLightRenderTarget", RenderTextureDescriptor(1024, 1024)}});
    auto light = std::make_shared<Material>(DemoShader("light", "Vandrel/Light"), "Light");
    light->SetColor("_Color", Color(1, 1, 1, 1));
    light->SetFloat("_Intensity", 1);
    Camera* camera = CameraAt({0, 10, 0}, {0, 0, 1});
    // A lamp near each corner of the footprint, drawn only where the camera sees it.
    std::vector<MeshRenderer*> lamps;
    for (int i = 0; i < 4; ++i) {
        auto* lamp = GameObject::Create("Lamp " + std::to_string(i))->AddComponent<MeshRenderer>();
        lamp->SetMesh(BuildCellQuad(0.5f));
        lamp->SetSharedMaterial(light);
        lamp->gameObject()->SetLayer(kLightLayer);
        lamps.push_back(lamp);
    }
    struct Pose {
        float tilt, heading, aspect;
    };
    // Two poses straight down, then 2 aspects × 2 tilts × 5 headings = 20 more. The narrow aspect
    // and the slanted headings turn the footprint in ways a projection fitted to one orientation
    // would miss.
    std::vector<Pose> poses{{90, 0, 16.0f / 9}, {90, 0, 9.0f / 16}};
    for (float aspect : {16.0f / 9, 9.0f / 16})
        for (float tilt : {45.0f, 60.0f})
            for (float heading : {0.0f, 30.0f, 45.0f, 90.0f, 135.0f})
                poses.push_back({tilt, heading, aspect});
    for (const Pose& pose : poses) {
        SCOPED_TRACE(::testing::Message()
                     << "tilt " << pose.tilt << " heading " << pose.heading << " aspect " << pose.aspect);
        const Quaternion rotation = Quaternion::Euler(pose.tilt, pose.heading, 0);
        camera->transform()->SetPosition({1, 10, -2});
        camera->transform()->SetRotation(rotation);
        // Set by hand because the screen stays at 160 × 90 for all poses, whereas half of them are
        // upright.
        camera->SetAspect(pose.aspect);
        Vector3 points[4];
        GroundFootprintPoints({1, 10, -2}, rotation, camera->fieldOfView, pose.aspect, points);
        Vector3 centre{};
        for (const Vector3& p : points) centre = centre + p * 0.25f;
        // Moves each lamp 8% of the way from its corner to the centre: a corner 10 units out gets
        // its lamp at 9.2. The lamp then lies inside the footprint and not on the edge of the map.
        for (int i = 0; i < 4; ++i)
            lamps[i]->transform()->SetPosition(points[i] + (centre - points[i]) * 0.08f);
        RenderAndReplay();
        const gles::RgbaImage map = Captured(0);
        if (pose.tilt == 45 && pose.heading == 45 && pose.aspect > 1) Save(map, "light_map");
        const Matrix4x4 vp = GlobalMatrix("VandrelLightMatrixVP");
        for (int i = 0; i < 4; ++i) {
            // After the division by w, the map covers −1 to 1 on both axes, so a corner within
            // that range is in the map. The extra 0.0001 allows for rounding when a corner lies
            // right on the border.
            const Vector4 clip = vp * Vector4(points[i], 1);
            EXPECT_LE(std::abs(clip.x / clip.w), 1.0001f) << "corner " << i;
            EXPECT_LE(std::abs(clip.y / clip.w), 1.0001f) << "corner " << i;
            EXPECT_GT(Sample(map, vp, lamps[i]->transform()->position())[0], 200) << "lamp " << i;
        }
        // Guards against a map that is bright all over, which would pass the lamp checks above.
        EXPECT_EQ(Sample(map, vp, centre)[0], 0) << "unlit between the lamps";
    }
}

}  // namespace
}  // namespace render::testing
