// The screen-space normal feature in the pipeline: its full-size 10-bit target cleared straight up,
// the global texture, and the two renderer-list draws (terrain layers, then footprint layers) straight
// into the context with the camera's own view; its golden frame record.
#include "render/features/render_normal_to_screen_space.h"

#include <gtest/gtest.h>

#include "render/features/test/feature_fixture.h"

namespace render::testing {
namespace {

// Layer indexes, shifted into mask bits where they are used: 1 << 9 = 512 and 1 << 10 = 1024.
constexpr int kTerrainLayer = 9;
constexpr int kFootprintLayer = 10;

class NormalTest : public FeatureTest {
  protected:
    void SetUp() override {
        FeatureTest::SetUp();
        // The shader has two passes, an untagged one at index 0 and RenderNormal at index 1. A
        // draw that simply took the first pass would therefore be noticed.
        normalMaterial = MakeMaterial("Ground", MakeShader("Vandrel/Normal", {"", "RenderNormal"}));
    }
    std::shared_ptr<Material> normalMaterial;
};

TEST_F(NormalTest, DrawsTerrainThenFootprintIntoTheFullSizeTarget) {
    Screen::SetResolution(1001, 601);
    CameraAt({0, 8, -8}, {0, 0, 0});
    // The terrain mask contains the footprint layer as well, 512 + 1024 = 1536, so the two lists
    // overlap and the Footprint object belongs to both.
    UseFeatures({Entry("RenderNormalToScreenSpace",
                       {{"terrainLayerMask", (1 << kTerrainLayer) | (1 << kFootprintLayer)},
                        {"footprintLayerMask", 1 << kFootprintLayer}})});
    MakeRenderer("Terrain", {0, 0, 0}, normalMaterial, kTerrainLayer);
    MakeRenderer("Footprint", {1, 0, 1}, normalMaterial, kFootprintLayer);
    // On layer 0, which is in neither mask, so it must be missing from the draws below.
    MakeRenderer("Other", {-1, 0, 1}, normalMaterial, 0);
    Frame();
    ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty())
        << RenderPipeline::lastFrame().issues[0].Message();
    const auto records = PassRecords("RenderNormalToScreenSpace");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 250);
    const auto claims = Of<record::ClaimTarget>(records);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]->target.name, "normalRenderTarget");
    // The odd screen size comes through unchanged, which shows that nothing is halved or rounded
    // on the way.
    EXPECT_EQ(claims[0]->target.width, 1001);
    EXPECT_EQ(claims[0]->target.height, 601);
    EXPECT_EQ(claims[0]->target.format, RenderTextureFormat::A2B10G10R10);
    EXPECT_EQ(claims[0]->target.depthBits, 24);
    EXPECT_EQ(claims[0]->target.filter, FilterMode::Bilinear);
    const auto* texture = Global(records, "_TerrainScreenSpaceNormalWS");
    ASSERT_TRUE(texture);
    // The global names the claimed target by its id, so shaders that read it get what this pass
    // drew.
    EXPECT_EQ(std::get<RenderTargetIdentifier>(*texture).nameId, PropertyToID("normalRenderTarget"));
    const auto clears = Of<record::Clear>(records);
    ASSERT_EQ(clears.size(), 1u);
    // Every part is cleared, since a pooled target may still hold depth or colour from earlier
    // use.
    EXPECT_TRUE(clears[0]->color && clears[0]->depth && clears[0]->stencil);
    EXPECT_EQ(clears[0]->value, Color(0, 1, 0, 1));

    const auto lists = Of<record::DrawRenderers>(records);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->layerMask, (1u << kTerrainLayer) | (1u << kFootprintLayer));
    EXPECT_EQ(lists[1]->layerMask, 1u << kFootprintLayer);
    for (const auto* list : lists) {
        EXPECT_EQ(list->tags, std::vector<std::string>{"RenderNormal"});
        EXPECT_EQ(list->sorting, "QuantizedFrontToBack");
        EXPECT_EQ(list->queueMin, 0);
        EXPECT_EQ(list->queueMax, 2500);
        EXPECT_EQ(list->renderingLayerMask, 0xFFFFFFFFu);
        // Neither list overrides render state, so depth test and blending come from the material's
        // own pass.
        EXPECT_EQ(list->stateOverride.mask, RenderStateBlock::kNothing);
    }
    // An object on both layer sets is drawn twice, the footprint draw last; each with its RenderNormal pass.
    std::vector<std::string> drawn;
    for (const auto* draw : Of<record::Draw>(records)) {
        drawn.push_back(draw->renderer);
        EXPECT_EQ(draw->pass, 1);
    }
    // The first list gives Terrain and Footprint, the second gives Footprint again. Other appears
    // in neither.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Terrain", "Footprint", "Footprint"}));
    // No command buffer of its own: no view change, no profiling scope.
    EXPECT_TRUE(Of<record::SetViewProjection>(records).empty());
    EXPECT_TRUE(Of<record::BeginSample>(records).empty());
    // The target is back in the pool once the frame is over; a claim without its release would
    // leave the count at 1.
    EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
    EXPECT_TRUE(MatchesGoldenRecord("normals"));
}

// Covers a feature added without any settings. Its masks select no layer, yet shaders that read
// the global still find a freshly cleared target.
TEST_F(NormalTest, WithTheDefaultEmptyMasksTheTargetIsStillClaimedClearedAndPublishedEveryFrame) {
    CameraAt({0, 8, -8}, {0, 0, 0});
    UseFeatures({Entry("RenderNormalToScreenSpace")});
    MakeRenderer("Terrain", {0, 0, 0}, normalMaterial, kTerrainLayer);
    // Two frames, because work done just once at the start would satisfy a single one.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        const auto records = PassRecords("RenderNormalToScreenSpace");
        EXPECT_EQ(Of<record::ClaimTarget>(records).size(), 1u);
        EXPECT_EQ(Of<record::Clear>(records).size(), 1u);
        EXPECT_TRUE(Global(records, "_TerrainScreenSpaceNormalWS"));
        const auto lists = Of<record::DrawRenderers>(records);
        // Both lists are still recorded with empty masks; they simply draw nothing, so the sum of
        // their counts is 0.
        ASSERT_EQ(lists.size(), 2u);
        EXPECT_EQ(lists[0]->drawn + lists[1]->drawn, 0);
        EXPECT_TRUE(Of<record::Draw>(records).empty());
    }
}

}  // namespace
}  // namespace render::testing
