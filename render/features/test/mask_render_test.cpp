// The ground-mask features in the pipeline: targets, globals, the footprint view around the cell
// batch and the camera's own view after it, and their golden frame records.
#include "render/features/mask_render.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "render/features/ground_footprint_projection.h"
#include "render/features/second_mask_render.h"
#include "render/features/test/feature_fixture.h"

namespace render::testing {
namespace {

class MaskRenderTest : public FeatureTest {
  protected:
    void SetUp() override {
        FeatureTest::SetUp();
        material = MakeMaterial("MaskMaterial", MakeShader("Vandrel/MaskCell"));
    }
    void TearDown() override {
        // The editor flag is global and changes how the mask setting is read, so it is cleared
        // even when a test stops early.
        Application::SetEditor(false);
        FeatureTest::TearDown();
    }
    // Installs both masks with the same settings and the same material. MaskRender comes first,
    // which is why the tests fetch it at index 0. Without a material the slot is left out of the
    // map altogether.
    void UseMasks(nlohmann::json settings = nlohmann::json::object(), bool withMaterial = true) {
        std::map<std::string, std::shared_ptr<Material>> materials;
        if (withMaterial) materials["maskMaterial"] = material;
        UseFeatures(
            {Entry("MaskRender", settings, materials), Entry("SecondMaskRender", settings, materials)});
    }
    std::shared_ptr<Material> material;
};

TEST_F(MaskRenderTest, BothMasksDrawTheirCellsFromTheFootprintViewAndPublishIt) {
    Camera* camera = CameraAt({0, 10, -8}, {0, 0, 0});
    UseMasks();
    auto visible = CellAt({1, 0, 1}, 1);
    // Visibility 0 does not remove a cell from the batch: it is drawn with the value 0. Only the
    // position decides what is culled.
    auto hidden = CellAt({-2, 0, 0}, 0);
    auto far = CellAt({500, 0, 0}, 1);
    MaskRender::RegisterCell(visible);
    // Registered between the two near cells, so that culling it must close the gap and keep the
    // others in order.
    MaskRender::RegisterCell(far);
    MaskRender::RegisterCell(hidden);
    auto second =
        std::make_shared<SecondGridCell>(nullptr, Vector3{0, 0, 2}, Matrix4x4::Translate({0, 0, 2}));
    // Sets only the second layer, so the two arrays must differ: 0 in _Visibility and 1 in
    // _VisibilitySecond. Swapped arrays would fail.
    second->SetSecondVisibility();
    SecondMaskRender::RegisterCell(second);
    Frame();
    ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty());
    // Computed from the same camera without a flip, to be compared exactly with what both passes
    // record.
    const GroundFootprint footprint = GroundFootprintProjection(*camera, false);

    // What one mask pass must record. Both passes run through the same checks and differ only in
    // these values.
    struct Case {
        const char* pass;
        const char* target;
        int width, height;
        RenderTextureFormat format;
        const char* texture;
        const char* matrix;
        int drawn;
        std::vector<std::pair<const char*, std::vector<float>>> arrays;  // the first `drawn` entries
    };
    const Case cases[] = {
        {"MaskRender",
         "maskRenderTarget",
         640,
         360,
         RenderTextureFormat::R8,
         "_Mask",
         "MaskMatrixVP",
         2,
         {{"_Visibility", {1, 0}}}},
        {"SecondMaskRender",
         "secondMaskRenderTarget",
         320,
         180,
         RenderTextureFormat::RG16,
         "_SecondMask",
         "SencondMaskMatrixVP",
         1,
         {{"_Visibility", {0}}, {"_VisibilitySecond", {1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        // The helpers below hand back pointers, so the records stay in a named local for as long
        // as they are read.
        const auto records = PassRecords(c.pass);
        ASSERT_FALSE(records.empty());
        // The settings are left empty here, so this is the default event, BeforeRenderingOpaques.
        EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 250);
        const auto claims = Of<record::ClaimTarget>(records);
        ASSERT_EQ(claims.size(), 1u);
        EXPECT_EQ(claims[0]->target.name, c.target);
        EXPECT_EQ(claims[0]->target.width, c.width);
        EXPECT_EQ(claims[0]->target.height, c.height);
        EXPECT_EQ(claims[0]->target.format, c.format);
        EXPECT_EQ(claims[0]->target.filter, FilterMode::Bilinear);
        EXPECT_EQ(claims[0]->target.depthBits, 0);
        const auto* texture = Global(records, c.texture);
        ASSERT_TRUE(texture);
        EXPECT_EQ(std::get<RenderTargetIdentifier>(*texture).nameId, PropertyToID(c.target));
        const auto clears = Of<record::Clear>(records);
        ASSERT_EQ(clears.size(), 1u);
        EXPECT_TRUE(clears[0]->color && clears[0]->depth && clears[0]->stencil);
        // Black means visibility 0, so ground that no cell covers reads as not visible.
        EXPECT_EQ(clears[0]->value, Color(0, 0, 0, 1));
        const auto* matrix = Global(records, c.matrix);
        ASSERT_TRUE(matrix);
        // The published matrix must be the one the cells are drawn with; otherwise a lookup
        // through it would hit the wrong place in the mask.
        EXPECT_EQ(std::get<Matrix4x4>(*matrix), footprint.viewProjection);
        const auto views = Of<record::SetViewProjection>(records);
        // The first view is for the cell batch. The second puts the camera's own matrices back,
        // without which later passes would draw from the footprint view.
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(views[0]->view, footprint.view);
        EXPECT_EQ(views[0]->projection, footprint.projection);
        EXPECT_EQ(views[1]->view, camera->worldToCameraMatrix());
        EXPECT_EQ(views[1]->projection, camera->deviceProjectionMatrix());
        const auto draws = Of<record::DrawInstanced>(records);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0]->count, c.drawn);
        EXPECT_EQ(draws[0]->material, material);
        // The values per cell travel in the property block of the draw, so each array is looked up
        // there by its property id.
        for (const auto& [name, expected] : c.arrays) {
            const std::vector<float>* values = nullptr;
            for (const auto& [id, value] : *draws[0]->block)
                if (id == PropertyToID(name)) values = std::get_if<std::vector<float>>(&value);
            ASSERT_TRUE(values) << name;
            // The array has the full batch length however few cells are drawn. Only the first
            // `drawn` entries belong to cells, so only those are compared.
            EXPECT_EQ(values->size(), 1023u);
            EXPECT_EQ(std::vector<float>(values->begin(), values->begin() + c.drawn), expected) << name;
        }
        // FrameCleanup gives the target back.
        EXPECT_TRUE(RenderPipeline::targetPool().inUseCount() == 0);
    }
    const auto maskRecords = PassRecords("MaskRender");
    const auto masks = Of<record::DrawInstanced>(maskRecords);
    // Matrix i and visibility i must describe the same cell; this is the same order as the 1, 0
    // expected above.
    EXPECT_EQ((*masks[0]->matrices)[0], visible->TransformMatrix());
    EXPECT_EQ((*masks[0]->matrices)[1], hidden->TransformMatrix()) << "the far cell is culled, order kept";
    EXPECT_TRUE(MatchesGoldenRecord("masks"));
}

// With no cells the draw is still recorded, with a count of 0. The clear must happen as well, and
// the matrix must be set for whoever reads the mask.
TEST_F(MaskRenderTest, AnEmptyRegistryKeepsTheClearAndStillSetsTheMatrix) {
    CameraAt({0, 10, -8}, {0, 0, 0});
    UseMasks();
    Frame();
    const auto records = PassRecords("MaskRender");
    EXPECT_TRUE(Global(records, "MaskMatrixVP"));
    ASSERT_EQ(Of<record::DrawInstanced>(records).size(), 1u);
    EXPECT_EQ(Of<record::DrawInstanced>(records)[0]->count, 0);
    EXPECT_EQ(Of<record::Clear>(records).size(), 1u);
}

TEST_F(MaskRenderTest, MoreThan1023CellsInViewDrawTheFirst1023) {
    CameraAt({0, 10, -8}, {0, 0, 0});
    UseMasks();
    std::vector<std::shared_ptr<GridCell>> cells;
    // The cells stand 0.001 apart and span only about 1.1 units, so all 1100 are in view and the
    // batch limit alone cuts the list.
    for (int i = 0; i < 1100; ++i) {
        cells.push_back(CellAt({0.001f * static_cast<float>(i), 0, 0}, i < 1023 ? 1.0f : 0.0f));
        MaskRender::RegisterCell(cells.back());
    }
    Frame();
    const auto records = PassRecords("MaskRender");
    const auto draws = Of<record::DrawInstanced>(records);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->count, 1023);
    // The last slot, 1022, holds the cell registered at 1022, so the cells dropped are those
    // registered last.
    EXPECT_EQ((*draws[0]->matrices)[1022], cells[1022]->TransformMatrix());
}

TEST_F(MaskRenderTest, InTheEditorWithTheMaskOffTheTargetIsWhiteAndTheMatrixKeepsItsValue) {
    CameraAt({0, 10, -8}, {0, 0, 0});
    // A recognisable value set beforehand. Finding it unchanged after the frame shows that the
    // pass did not write the matrix at all.
    const Matrix4x4 earlier = Matrix4x4::Translate({7, 7, 7});
    Shader::SetGlobalMatrix(PropertyToID("MaskMatrixVP"), earlier);
    Application::SetEditor(true);
    UseMasks({{"useMask", false}});
    Frame();
    const auto records = PassRecords("MaskRender");
    EXPECT_FALSE(Global(records, "MaskMatrixVP"));
    EXPECT_TRUE(Of<record::DrawInstanced>(records).empty());
    const auto clears = Of<record::Clear>(records);
    // The usual black clear comes first, then a second one of colour alone. White is 1 in the
    // mask, so everything counts as visible without a cell being drawn.
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_TRUE(clears[1]->color);
    EXPECT_FALSE(clears[1]->depth);
    EXPECT_EQ(clears[1]->value, Color(1, 1, 1, 1));
    EXPECT_EQ(Shader::GetGlobalMatrix(PropertyToID("MaskMatrixVP")), earlier);

    // Outside the editor the setting is not honoured.
    Application::SetEditor(false);
    UseMasks({{"useMask", false}});
    Frame();
    // The matrix is published although useMask is still false, so the pass took its normal path.
    EXPECT_TRUE(Global(PassRecords("MaskRender"), "MaskMatrixVP"));
}

TEST_F(MaskRenderTest, WithoutAMaterialTheDrawIsSkippedWithOneLogLine) {
    CameraAt({0, 10, -8}, {0, 0, 0});
    UseMasks(nlohmann::json::object(), false);
    MaskRender::RegisterCell(CellAt({0, 0, 0}, 1));
    Frame();
    // The second frame is there for the log count: a line per frame would give four, while one per
    // mask gives two.
    Frame();
    const auto records = PassRecords("MaskRender");
    EXPECT_TRUE(Of<record::DrawInstanced>(records).empty());
    // Only the draw is left out. The target is still cleared and the matrix set, so readers get a
    // black mask rather than stale contents.
    EXPECT_TRUE(Global(records, "MaskMatrixVP"));
    EXPECT_EQ(Of<record::Clear>(records).size(), 1u);
    EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());
    int lines = 0;
    for (const auto& l : logs) lines += l.message.find("no mask material") != std::string::npos;
    EXPECT_EQ(lines, 2) << "one line for each of the two masks, once";
}

TEST_F(MaskRenderTest, ATinyCameraGetsOnePixelMasks) {
    Camera* camera = CameraAt({0, 10, -8}, {0, 0, 0});
    // The masks are smaller than the camera's target, and a fraction of a height of 1 rounds down
    // to 0. The size must be held at 1 in each direction, as a target without pixels could not be
    // claimed.
    camera->SetTargetTexture(std::make_shared<RenderTexture>(RenderTextureDescriptor(3, 1)));
    UseMasks();
    Frame();
    for (const char* pass : {"MaskRender", "SecondMaskRender"}) {
        const auto records = PassRecords(pass);
        const auto claims = Of<record::ClaimTarget>(records);
        ASSERT_EQ(claims.size(), 1u) << pass;
        EXPECT_EQ(claims[0]->target.width, 1) << pass;
        EXPECT_EQ(claims[0]->target.height, 1) << pass;
    }
}

TEST_F(MaskRenderTest, SettingsComeFromTheRendererData) {
    UseMasks({{"renderPassEvent", 300}, {"maskMeshMultiplier", 2.0}});
    auto* mask = FeatureAt<MaskRender>(0);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->settings.renderPassEvent, RenderPassEvent::AfterRenderingOpaques);
    // The pass keeps its own copy of the event, so both the settings and the pass are checked.
    EXPECT_EQ(mask->pass()->renderPassEvent, RenderPassEvent::AfterRenderingOpaques);
    EXPECT_EQ(mask->pass()->cellSize, 2.0f);
    EXPECT_EQ(mask->pass()->maskMaterial, material);
    // The multiplier is half the side of the quad: with 2 the first corner lies at -2, -2 and the
    // quad is 4 units wide.
    EXPECT_EQ(mask->pass()->maskMesh->uploadedData()->vertices[0], (Vector3{-2, 0, -2}));
    // An entry without settings must fall back to the defaults and keep nothing of the values
    // loaded before.
    UseFeatures({Entry("MaskRender")});
    EXPECT_EQ(FeatureAt<MaskRender>(0)->settings.maskMeshMultiplier, 1.5f);
    EXPECT_TRUE(FeatureAt<MaskRender>(0)->settings.useMask);
    EXPECT_EQ(FeatureAt<MaskRender>(0)->settings.renderPassEvent, RenderPassEvent::BeforeRenderingOpaques);
}

TEST_F(MaskRenderTest, CreatingAgainLetsTheOldQuadGo) {
    UseMasks();
    auto* mask = FeatureAt<MaskRender>(0);
    // A weak pointer watches the quad without keeping it alive, so it expires only if Create
    // leaves no owner behind. The pass is fetched again afterwards, as Create may replace it.
    std::weak_ptr<Mesh> old = mask->pass()->maskMesh;
    mask->Create();
    EXPECT_TRUE(old.expired());
    EXPECT_TRUE(mask->pass()->maskMesh);
}

}  // namespace
}  // namespace render::testing
