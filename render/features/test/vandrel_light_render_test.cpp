// The light-map feature in the pipeline: its 1024 × 1024 target, the footprint view around a
// renderer-list draw of the light objects among the camera's own culling results, and its golden
// frame record.
#include "render/features/vandrel_light_render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/features/ground_footprint_projection.h"
#include "render/features/test/feature_fixture.h"

namespace render::testing {
namespace {

// Differs from layer 0, where the lamp that must be filtered out sits; as a mask bit it is 1 << 8
// = 256.
constexpr int kLightLayer = 8;

// Holds one material whose shader has a pass tagged VandrelLight and one without it, so a test can
// tell filtering by pass tag from filtering by layer.
class LightRenderTest : public FeatureTest {
  protected:
    void SetUp() override {
        FeatureTest::SetUp();
        lightMaterial = MakeMaterial("Light", MakeShader("Vandrel/Light", {"VandrelLight"}));
        plainMaterial = MakeMaterial("Plain", MakeShader("Plain"));
    }
    std::shared_ptr<Material> lightMaterial;
    std::shared_ptr<Material> plainMaterial;
};

// Of the four renderers, three each miss exactly one condition: being in the camera's view, being
// on the layer, or having the pass tag. A single draw at the end therefore shows each filter
// working by itself.
TEST_F(LightRenderTest, DrawsTheLightObjectsInViewFromTheFootprintView) {
    Camera* camera = CameraAt({0, 10, -8}, {0, 0, 0});
    // The camera's 200 × 100 target with 24 depth bits differs from the light map in size, shape
    // and depth, so a map that copied the camera's descriptor would fail the checks below.
    camera->SetTargetTexture(
        std::make_shared<RenderTexture>(RenderTextureDescriptor(200, 100, RenderTextureFormat::ARGB32, 24)));
    UseFeatures({Entry("VandrelLightRender", {{"lightingLayer", 1 << kLightLayer}})});
    MakeRenderer("Lamp", {1, 0, 1}, lightMaterial, kLightLayer);
    // Beside the near edge of the footprint: inside the top-down square, outside the camera's view.
    Vector3 points[4];
    GroundFootprintPoints(camera->transform()->position(), camera->transform()->rotation(),
                          camera->fieldOfView, camera->aspect(), points);
    const Vector3 beside = points[3] + Vector3{-3, 0, 0};
    MakeRenderer("Lamp beside the view", beside, lightMaterial, kLightLayer);
    MakeRenderer("Lamp on another layer", {0, 0, 0}, lightMaterial, 0);
    MakeRenderer("Box", {-1, 0, 0}, plainMaterial, kLightLayer);
    Frame();
    ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty());
    const auto records = PassRecords("VandrelLightRender");
    ASSERT_FALSE(records.empty());
    // The entry sets no renderPassEvent, so this is the default from MaskRenderSettings,
    // BeforeRenderingOpaques.
    EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 250);
    const auto claims = Of<record::ClaimTarget>(records);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]->target.name, "vandrelLightRenderTarget");
    EXPECT_EQ(claims[0]->target.width, 1024) << "whatever the camera's size";
    EXPECT_EQ(claims[0]->target.height, 1024);
    EXPECT_EQ(claims[0]->target.format, RenderTextureFormat::ARGB32);
    EXPECT_EQ(claims[0]->target.depthBits, 0);
    EXPECT_TRUE(Global(records, "_lightTexture"));
    const auto clears = Of<record::Clear>(records);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0]->value, Color(0, 0, 0, 1));

    // The expected matrices come from the function that Execute calls too, so the checks below
    // cover how the pass uses the footprint, not the projection's own arithmetic.
    const GroundFootprint footprint = GroundFootprintProjection(*camera, camera->projectionFlipped());
    // After the division by w, -1 to 1 is inside the map. Staying below 0.95 puts the lamp's
    // position well inside, so its missing draw must come from the camera's culling results.
    const Vector4 besideClip = footprint.viewProjection * Vector4(beside, 1);
    ASSERT_LT(std::abs(besideClip.x / besideClip.w), 0.95f)
        << "the lamp beside the view is inside the light map";
    ASSERT_LT(std::abs(besideClip.y / besideClip.w), 0.95f);
    ASSERT_TRUE(Global(records, "VandrelLightMatrixVP"));
    EXPECT_EQ(std::get<Matrix4x4>(*Global(records, "VandrelLightMatrixVP")), footprint.viewProjection);
    const auto views = Of<record::SetViewProjection>(records);
    // The first switch goes to the footprint, the second back to the camera.
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->view, footprint.view);
    EXPECT_EQ(views[1]->view, camera->worldToCameraMatrix());
    EXPECT_EQ(views[1]->projection, camera->deviceProjectionMatrix());

    const auto lists = Of<record::DrawRenderers>(records);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0]->tags, std::vector<std::string>{"VandrelLight"});
    EXPECT_EQ(lists[0]->queueMin, 0);
    EXPECT_EQ(lists[0]->queueMax, 2500);
    EXPECT_EQ(lists[0]->layerMask, 1u << kLightLayer);
    EXPECT_EQ(lists[0]->renderingLayerMask, 0xFFFFFFFFu);
    EXPECT_FALSE(lists[0]->excludeMotionVectorObjects);
    EXPECT_EQ(lists[0]->sorting, "QuantizedFrontToBack");
    const auto draws = Of<record::Draw>(records);
    ASSERT_EQ(draws.size(), 1u) << "only the lamp in view, on the layer, with the pass tag";
    EXPECT_EQ(draws[0]->renderer, "Lamp");
    EXPECT_TRUE(MatchesGoldenRecord("light_map"));
}

// An entry without settings keeps lightingLayer at 0, a mask with no bits, so even a lamp with the
// right pass matches no layer.
TEST_F(LightRenderTest, WithNoLayersNothingIsDrawnAndTheMatrixIsStillSet) {
    CameraAt({0, 10, -8}, {0, 0, 0});
    UseFeatures({Entry("VandrelLightRender")});
    MakeRenderer("Lamp", {0, 0, 0}, lightMaterial, kLightLayer);
    Frame();
    const auto records = PassRecords("VandrelLightRender");
    EXPECT_TRUE(Global(records, "VandrelLightMatrixVP"));
    EXPECT_TRUE(Of<record::Draw>(records).empty());
    EXPECT_EQ(FeatureAt<VandrelLightRender>(0)->pass()->lightingLayer, 0);
    // Zero after the frame shows that the target taken in Configure went back through
    // FrameCleanup, though nothing was drawn.
    EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
}

TEST_F(LightRenderTest, SettingsOutOfTheirRangeAreRefusedNamingTheRendererData) {
    CameraAt({0, 10, -8}, {0, 0, 0});
    struct Case {
        const char* setting;
        nlohmann::json value;
        bool accepted;
        std::uint32_t layers;
    };
    // The edges of the 32-bit range: 4294967295 is 2^32 - 1, all bits set, and must survive
    // Create's signed cast and Execute's cast back; 4294967296 is one more and would become 0 if
    // cut to 32 bits.
    const Case cases[] = {
        {"lightingLayer", -1, false, 0},
        {"lightingLayer", 0, true, 0},
        {"lightingLayer", 4294967295ull, true, 0xFFFFFFFFu},
        {"lightingLayer", 4294967296ull, false, 0},
        {"lightingLayer", "256", false, 0},
        // Not cut to its low bits (250).
        {"renderPassEvent", 4294967546ull, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.setting << " " << c.value.dump());
        // Emptied so that the errors counted below belong to this case alone.
        logs.clear();
        RenderPipeline::SetRendererData(
            RendererData("LampRenderer", {Entry("VandrelLightRender", {{c.setting, c.value}})}));
        const auto errors = Messages(LogType::Error);
        if (!c.accepted) {
            // A refused setting drops the whole feature; it does not fall back to the setting's
            // default.
            EXPECT_TRUE(RenderPipeline::renderer().rendererFeatures().empty());
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("LampRenderer"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find(c.setting), std::string::npos) << errors[0];
            continue;
        }
        EXPECT_TRUE(errors.empty());
        Frame();
        const auto records = PassRecords("VandrelLightRender");
        const auto lists = Of<record::DrawRenderers>(records);
        // This test makes no renderers, yet the list is recorded, even for mask 0, because Execute
        // calls DrawRenderers unconditionally.
        ASSERT_EQ(lists.size(), 1u);
        EXPECT_EQ(lists[0]->layerMask, c.layers);
    }
}

}  // namespace
}  // namespace render::testing
