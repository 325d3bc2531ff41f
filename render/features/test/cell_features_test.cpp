// The outline, path-line and border features in the pipeline: what each draws for the camera, the
// instance limit, the outline switch, the click marker, the native-render-pass flag and the square.
#include <gtest/gtest.h>

#include "render/features/out_border.h"
#include "render/features/outline_render.h"
#include "render/features/path_line_render.h"
#include "render/features/test/feature_fixture.h"

namespace render::testing {
namespace {

// The outline and path-line registries and the outline switch are class-wide, so they are cleared
// on both sides of a test to keep cells from leaking into the next. The marker's shader has two
// passes, which lets the tests tell a draw of the whole material from a draw of pass 0. The
// camera's target is nudged by 0.001 in z so that its view direction is not exactly vertical.
class CellFeatureTest : public FeatureTest {
  protected:
    void SetUp() override {
        FeatureTest::SetUp();
        Clear();
        material = MakeMaterial("Outline", MakeShader("Vandrel/Outline"));
        marker = MakeMaterial("Marker", MakeShader("Vandrel/Marker", {"", "Second"}));
        // Looking straight down at the origin from 30 units up.
        camera = CameraAt({0, 30, 0}, {0, 0, 0.001f});
    }
    void TearDown() override {
        Clear();
        FeatureTest::TearDown();
    }
    static void Clear() {
        OutlineRender::_cells().Clear();
        OutlineRender::SetVisible(false);
        PathLineRender::UnregisterAllCell();
        PathLineRender::UnregisterCell();
    }
    // Uses EXPECT because a gtest ASSERT cannot return from a function with a result. Callers have
    // to check for null before reading the draw. The pointer leads into the given records and dies
    // with them.
    static const record::DrawInstanced* OnlyInstancedDraw(const std::vector<Record>& records) {
        const auto draws = Of<record::DrawInstanced>(records);
        EXPECT_EQ(draws.size(), 1u);
        return draws.empty() ? nullptr : draws[0];
    }
    // Demands a single view change that carries the camera's own matrices. A failed ASSERT leaves
    // this helper only, so the calling test runs on.
    void ExpectCameraViewAfterwards(const std::vector<Record>& records) {
        const auto views = Of<record::SetViewProjection>(records);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0]->view, camera->worldToCameraMatrix());
        EXPECT_EQ(views[0]->projection, camera->deviceProjectionMatrix());
    }
    std::shared_ptr<Material> material, marker;
    Camera* camera = nullptr;
};

TEST_F(CellFeatureTest, HiddenOutlinesTakeNoBufferAndShownOnesDrawTheCellsInView) {
    UseFeatures({Entry("OutlineRender", {{"outlineMeshMultiplier", 0.5}}, {{"outlineMaterial", material}})});
    // The near cell has no visibility set and is still expected in the draw, so outlines depend on
    // the switch and the view, not on a cell's visibility.
    auto near = CellAt({1, 0, 1}, 0), far = CellAt({500, 0, 0}, 1);
    OutlineRender::RegisterCell(near);
    OutlineRender::RegisterCell(far);
    OutlineRender::RegisterCell(near);
    Frame();
    auto records = PassRecords("OutlineRender");
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(Of<record::DrawInstanced>(records).empty());
    EXPECT_TRUE(Of<record::SetViewProjection>(records).empty());
    // A hidden outline still enters its pass; what it leaves out is the draw and the view change.
    EXPECT_TRUE(std::get<record::BeginPass>(records[0]).nativeRenderPass);
    // 250 is BeforeRenderingOpaques.
    EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 250);
    // A buffer taken and given back would be waiting in the pool, so a count of zero shows that
    // none was used.
    EXPECT_EQ(CommandBufferPool::pooledCount(), 0);

    // The registered cells outlast the hidden frame, so the switch is the sole difference between
    // the two frames.
    OutlineRender::SetVisible(true);
    Frame();
    records = PassRecords("OutlineRender");
    const auto* draw = OnlyInstancedDraw(records);
    ASSERT_TRUE(draw);
    // The cell held twice is drawn twice; the far one is culled.
    EXPECT_EQ(draw->count, 2);
    EXPECT_EQ(draw->matrices->at(0), near->TransformMatrix());
    EXPECT_EQ(draw->material, material);
    EXPECT_EQ(draw->pass, 0);
    // The multiplier of 0.5 is the distance from the centre to an edge, so the quad is one unit
    // wide.
    EXPECT_EQ(draw->mesh->vertices,
              (std::vector<Vector3>{{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}}));
    EXPECT_TRUE(draw->mesh->normals.empty());
    ExpectCameraViewAfterwards(records);
    EXPECT_TRUE(RenderPipeline::lastFrame().issues.empty());

    // The flag reads true whatever is set.
    OutlineRender* feature = FeatureAt<OutlineRender>(0);
    feature->pass()->SetUseNativeRenderPass(false);
    EXPECT_TRUE(feature->pass()->useNativeRenderPass());
}

// An empty list with the switch on is not the same as hidden: it records a draw of zero instances
// and sets the view.
TEST_F(CellFeatureTest, OutlinesStopAtTheInstanceLimitAndAnEmptyListStillSetsTheView) {
    UseFeatures({Entry("OutlineRender", {{"outlineMeshMultiplier", 0.1}}, {{"outlineMaterial", material}})});
    OutlineRender::SetVisible(true);
    Frame();
    auto records = PassRecords("OutlineRender");
    const auto* draw = OnlyInstancedDraw(records);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->count, 0);
    ExpectCameraViewAfterwards(records);

    std::vector<std::shared_ptr<GridCell>> cells;
    // 40 cells to a row, 0.2 apart, from -4 to 3.8 in x and -4 to 3.4 in z. This small patch under
    // the camera leaves the limit of 1023 as what ends the draw. The integer division i / 40 picks
    // the row.
    for (int i = 0; i < 1500; ++i) {
        cells.push_back(
            CellAt({static_cast<float>(i % 40) * 0.2f - 4, 0, static_cast<float>(i / 40) * 0.2f - 4}, 1));
        OutlineRender::RegisterCell(cells.back());
    }
    Frame();
    records = PassRecords("OutlineRender");
    // The assignment above replaced the records that the old pointer led into, so the draw has to
    // be fetched again.
    draw = OnlyInstancedDraw(records);
    ASSERT_TRUE(draw);
    EXPECT_EQ(draw->count, 1023);
    // Cells are taken in the order of registration, so the last slot belongs to cell 1022 and the
    // remaining 477 are left out.
    EXPECT_EQ(draw->matrices->back(), cells[1022]->TransformMatrix());
}

TEST_F(CellFeatureTest, PathLinesDrawBothPiecesOfEachCellAndTheFirstClickMarker) {
    UseFeatures({Entry("PathLineRender", {{"pathLinMeshMultiplier", 0.05}, {"clickPosMeshMultiplier", 0.7}},
                       {{"pathLineMaterial", material}, {"clickPosMaterial", marker}})});
    // 600 cells in view: 1200 pieces, of which the first 1023 are drawn.
    std::vector<std::shared_ptr<PathGridCell>> cells;
    // 30 cells to a row, 0.3 apart, in 20 rows: x runs from -4.5 to 4.2 and z from -3 to 2.7.
    for (int i = 0; i < 600; ++i) {
        auto cell = std::make_shared<PathGridCell>();
        cell->CreateWithLocalEulerAngle(
            {static_cast<float>(i % 30) * 0.3f - 4.5f, 0, static_cast<float>(i / 30) * 0.3f - 3}, 0, 90);
        cells.push_back(cell);
        PathLineRender::RegisterCell(cell);
    }
    auto first = CellAt({2, 0, 2}, 1), second = CellAt({-2, 0, -2}, 1), third = CellAt({0, 0, 2}, 1);
    // Three positions are registered, but the marker is expected at the first one only.
    for (auto& c : {first, second, third}) PathLineRender::RegisterPosCell(c);
    Frame();
    const auto records = PassRecords("PathLineRender");
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(std::get<record::BeginPass>(records[0]).nativeRenderPass);
    const auto* path = OnlyInstancedDraw(records);
    ASSERT_TRUE(path);
    ASSERT_EQ(path->count, 1023);
    // Cell i fills slots 2i and 2i + 1, so cells 0 to 510 take slots 0 to 1021.
    for (int i = 0; i <= 510; ++i) {
        ASSERT_EQ(path->matrices->at(2 * i), cells[i]->TransformMatrixIn()) << i;
        ASSERT_EQ(path->matrices->at(2 * i + 1), cells[i]->TransformMatrixOut()) << i;
    }
    // 1023 is odd, so the limit cuts a cell in half: cell 511 gets its entering piece in slot
    // 1022, and its leaving piece would need slot 1023.
    EXPECT_EQ(path->matrices->at(1022), cells[511]->TransformMatrixIn());
    // The marker: every pass of its material, at the first click position, after the path.
    const auto markers = Of<record::Draw>(records);
    ASSERT_EQ(markers.size(), 2u);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(markers[p]->material, marker);
        EXPECT_EQ(markers[p]->pass, p);
        EXPECT_EQ(markers[p]->matrix, first->TransformMatrix());
        // Vertex 2 is the corner at +x and +z, so it shows the marker's own multiplier of 0.7 and
        // not the 0.05 of the path.
        EXPECT_EQ(markers[p]->mesh->vertices.at(2), Vector3(0.7f, 0, 0.7f));
    }
    ExpectCameraViewAfterwards(records);
}

// One cell lies at the origin and the other 900 units away. The near one gives both of its pieces
// and the far one neither, which makes two instances.
TEST_F(CellFeatureTest, APathCellWhoseLeavingPieceIsOutOfViewGetsItsEnteringPieceOnly) {
    // The settings are left empty, so the features run on their defaults.
    UseFeatures(
        {Entry("PathLineRender", {}, {{"pathLineMaterial", material}, {"clickPosMaterial", marker}})});
    auto cell = std::make_shared<PathGridCell>();
    cell->CreateWithLocalEulerAngle({0, 0, 0}, 0, 0);
    auto gone = std::make_shared<PathGridCell>();
    gone->CreateWithLocalEulerAngle({900, 0, 0}, 0, 0);
    PathLineRender::RegisterCell(cell);
    PathLineRender::RegisterCell(gone);
    Frame();
    const auto records = PassRecords("PathLineRender");
    const auto* path = OnlyInstancedDraw(records);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->count, 2) << "both pieces of the cell in view, neither of the far one";
    EXPECT_TRUE(Of<record::Draw>(records).empty()) << "no click position, no marker";
    ExpectCameraViewAfterwards(records);
}

// Both rounds use the same feature and path cell; the second adds a click position. The path has
// to be drawn the same way in both, since the missing marker material concerns the marker alone.
TEST_F(CellFeatureTest, PathLinesNeedOnlyTheirOwnMaterialAndTheMarkerOnlyOnceAClickIsRegistered) {
    UseFeatures({Entry("PathLineRender", {}, {{"pathLineMaterial", material}})});
    auto cell = std::make_shared<PathGridCell>();
    cell->CreateWithLocalEulerAngle({0, 0, 0}, 0, 0);
    PathLineRender::RegisterCell(cell);
    for (bool clicked : {false, true}) {
        SCOPED_TRACE(clicked);
        // Dropping earlier messages makes the warning count below belong to this round.
        logs.clear();
        if (clicked) PathLineRender::RegisterPosCell(CellAt({2, 0, 2}, 1));
        // Two frames, because a warning given per frame would be counted twice below.
        Frame();
        Frame();
        const auto records = PassRecords("PathLineRender");
        const auto* path = OnlyInstancedDraw(records);
        ASSERT_TRUE(path);
        EXPECT_EQ(path->count, 2);
        EXPECT_EQ(path->material, material);
        EXPECT_TRUE(Of<record::Draw>(records).empty());
        ExpectCameraViewAfterwards(records);
        // Told once, when a marker would be drawn.
        const auto warnings = Messages(LogType::Warning);
        ASSERT_EQ(warnings.size(), clicked ? 1u : 0u);
        if (clicked) {
            EXPECT_NE(warnings[0].find("clickPosMaterial"), std::string::npos);
        }
        EXPECT_TRUE(Messages(LogType::Error).empty());
    }
}

// An empty settings object gives a half size of 400. A size of 0 is accepted as a value and not
// replaced by the default: the corners collapse into the origin and the draw is still recorded.
TEST_F(CellFeatureTest, TheBorderIsOneDrawOfItsSquareWithTheIdentity) {
    struct Case {
        nlohmann::json settings;
        float b;
    };
    for (const Case& c : {Case{nlohmann::json::object(), 400}, Case{{{"BorderSize", 0}}, 0}}) {
        SCOPED_TRACE(c.b);
        // Replaces the renderer, so the feature from the round before is gone.
        UseFeatures({Entry("OutBorder", c.settings, {{"mapMaterial", marker}})});
        Frame();
        const auto records = PassRecords("OutBorder");
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 250);
        EXPECT_TRUE(std::get<record::BeginPass>(records[0]).nativeRenderPass);
        const auto draws = Of<record::Draw>(records);
        ASSERT_EQ(draws.size(), 2u) << "one draw, each pass of the material";
        const float b = c.b;
        for (const auto* d : draws) {
            EXPECT_EQ(d->matrix, Matrix4x4::identity());
            EXPECT_EQ(d->mesh->vertices,
                      (std::vector<Vector3>{{-b, 0, -b}, {-b, 0, b}, {b, 0, b}, {b, 0, -b}}));
            // The border's square carries upward normals, unlike the outline quad, which has none.
            EXPECT_EQ(d->mesh->normals, std::vector<Vector3>(4, Vector3(0, 1, 0)));
            EXPECT_EQ(d->mesh->uv, (std::vector<Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
            EXPECT_EQ(d->mesh->subMeshes, (std::vector<std::vector<std::int32_t>>{{0, 1, 2, 0, 2, 3}}));
        }
        EXPECT_TRUE(Of<record::SetViewProjection>(records).empty()) << "the view stays the pipeline's";
    }
}

TEST_F(CellFeatureTest, AFeatureWithoutItsMaterialEnqueuesNothingAndSaysSoOnce) {
    // Even a hidden outline records the start of its pass, so the empty records below mean that
    // the pass was not enqueued at all.
    OutlineRender::SetVisible(true);
    struct Case {
        const char* type;
        std::map<std::string, std::shared_ptr<Material>> materials;
        const char* missing;
    };
    // The path-line case supplies the marker's material to show that it does not stand in for the
    // path's own.
    const Case cases[] = {
        {"OutlineRender", {}, "outlineMaterial"},
        {"PathLineRender", {{"clickPosMaterial", marker}}, "pathLineMaterial"},
        {"OutBorder", {}, "mapMaterial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        logs.clear();
        UseFeatures({Entry(c.type, nlohmann::json::object(), c.materials)});
        // The second frame would add a second warning if the feature did not remember having given
        // it.
        Frame();
        Frame();
        EXPECT_TRUE(PassRecords(c.type).empty());
        const auto warnings = Messages(LogType::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.missing), std::string::npos);
        EXPECT_TRUE(Messages(LogType::Error).empty());
    }
}

}  // namespace
}  // namespace render::testing
