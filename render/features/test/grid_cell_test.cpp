// Grid cells on a set game clock: the fade over 0.6 s, the rules of the toggles, and the registries.
#include "render/features/grid_cell.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "engine/time.h"
#include "render/features/mask_render.h"
#include "render/features/outline_render.h"
#include "render/features/path_grid_cell.h"
#include "render/features/path_line_render.h"
#include "render/features/second_mask_render.h"

namespace render {
namespace {

using engine::Matrix4x4;

// An empty component whose only job is to be the object the fades run on. A test that destroys it
// takes the running fade away with it.
class Manager : public engine::Component {};

class GridCellTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The time scale is global state, and one test here sets it to 0. Setting it before the
        // first frame lets that frame move the clock.
        engine::Time::SetTimeScale(1);
        Frame();  // the clock stands at 0.02 from here
        manager = engine::GameObject::Create("CellManager")->AddComponent<Manager>();
    }
    // Puts the scale back before the base class tears down, so a clock stopped by a test does not
    // stay stopped for the next one.
    void TearDown() override {
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
    }
    // The caller gets the sole owner of the cell, so resetting the pointer destroys it. The
    // position and the translation in the matrix agree, as they would for a placed cell.
    std::shared_ptr<GridCell> Cell() {
        return std::make_shared<GridCell>(manager, engine::Vector3{1, 0, 2}, Matrix4x4::Translate({1, 0, 2}));
    }
    Manager* manager = nullptr;
};

TEST_F(GridCellTest, FadeRisesLinearlyOverTheGameClockAndEndsAtExactlyOne) {
    auto cell = Cell();
    EXPECT_EQ(cell->Visibility(), 0);
    // The toggle runs the first step of the fade at once, before any frame, and that step writes
    // 0. Later steps come one per frame.
    cell->ToggleVisibility();
    EXPECT_EQ(cell->Visibility(), 0) << "the first step writes the start value";
    struct Step {
        double dt;
        float expected;
    };
    // Elapsed time over 0.6 gives the value: 0.3 / 0.6 = 0.5, then 0.6 / 0.6 = 1. Summed times can
    // land a hair beside 0.6, so these checks have a tolerance and the extra 0.02 frame is what
    // makes the value exactly 1.
    const Step steps[] = {{0.3, 0.5f}, {0.3, 1.0f}, {0.02, 1.0f}};
    for (const Step& s : steps) {
        Frame(s.dt);
        EXPECT_NEAR(cell->Visibility(), s.expected, 1e-4) << "after " << engine::Time::time();
    }
    EXPECT_EQ(cell->Visibility(), 1.0f) << "exactly 1 on the frame after the fade time";
}

TEST_F(GridCellTest, SecondToggleStartsNothingAndSetVisibilityDuringAFadeIsOverwrittenUntilItEnds) {
    auto cell = Cell();
    cell->ToggleVisibility();
    Frame(0.15);
    const float quarter = cell->Visibility();
    EXPECT_NEAR(quarter, 0.25f, 1e-4);
    // A restart here would show 0.25 after the next 0.15 s; the 0.5 expected below proves that the
    // first fade kept its own start time.
    cell->ToggleVisibility();  // nothing new
    // Writes 1 directly but does not cancel the fade, so the jump lasts only until the next frame
    // writes 0.3 / 0.6 = 0.5.
    cell->SetVisibility();
    EXPECT_EQ(cell->Visibility(), 1.0f);
    Frame(0.15);
    EXPECT_NEAR(cell->Visibility(), 0.5f, 1e-4) << "the running fade writes again";
    Frame(0.3);
    Frame(0.02);
    EXPECT_EQ(cell->Visibility(), 1.0f);
}

TEST_F(GridCellTest, AStandingClockHoldsTheFadeAtItsStartValue) {
    auto cell = Cell();
    engine::Time::SetTimeScale(0);
    cell->ToggleVisibility();
    // These frames add up to 2.5 s, more than four fade times, so a fade that ignored the time
    // scale would have finished.
    for (int i = 0; i < 5; ++i) Frame(0.5);
    EXPECT_EQ(cell->Visibility(), 0);
    engine::Time::SetTimeScale(1);
    // Gives 0.9 s of game time. The third frame passes the 0.6 s mark, so the end value can be
    // compared exactly.
    for (int i = 0; i < 3; ++i) Frame(0.3);
    EXPECT_EQ(cell->Visibility(), 1.0f) << "the fade still runs and ends once the clock moves";
}

// With no manager there is nothing to run a fade on, so both kinds of toggle write the end value
// directly, and each touches only its own layer.
TEST_F(GridCellTest, WithoutAManagerAToggleShowsTheCellAtOnce) {
    GridCell orphan(nullptr, {}, Matrix4x4::identity());
    orphan.ToggleVisibility();
    EXPECT_EQ(orphan.Visibility(), 1.0f);
    SecondGridCell second(nullptr, {}, Matrix4x4::identity());
    second.ToggleSecondVisibility();
    EXPECT_EQ(second.SecondLayerVisibility(), 1.0f);
    EXPECT_EQ(second.Visibility(), 0.0f);
}

TEST_F(GridCellTest, TheTwoLayersOfASecondGridCellFadeIndependently) {
    SecondGridCell cell(manager, {}, Matrix4x4::identity());
    cell.ToggleSecondVisibility();
    // The second layer gets a head start of 0.3 s, half a fade. The layers therefore stay 0.5
    // apart, which a shared timer or a shared value could not produce.
    Frame(0.3);
    cell.ToggleVisibility();
    EXPECT_NEAR(cell.SecondLayerVisibility(), 0.5f, 1e-4);
    EXPECT_EQ(cell.Visibility(), 0);
    Frame(0.3);
    EXPECT_NEAR(cell.SecondLayerVisibility(), 1.0f, 1e-4);
    EXPECT_NEAR(cell.Visibility(), 0.5f, 1e-4);
    cell.SetVisibility();
    EXPECT_EQ(cell.Visibility(), 1.0f);
}

TEST_F(GridCellTest, ACellDestroyedDuringItsFadeIsNotWrittenAgain) {
    auto cell = Cell();
    cell->ToggleVisibility();
    // Drops the only reference the test holds while the fade is still under way.
    cell.reset();
    Frame(0.3);  // the routine sees the cell gone and ends (no write through a dangling pointer)
    Frame(0.6);
    // No cell is left to read, so getting through both frames is the whole check.
    SUCCEED();
}

TEST_F(GridCellTest, TheFadeStopsWithItsManager) {
    auto cell = Cell();
    cell->ToggleVisibility();
    Frame(0.15);
    engine::Destroy(manager->gameObject());
    // Lets the destruction take effect before the value is read, as the fade may still take a step
    // in this frame. The 0.9 s that follow would be enough to finish it.
    Frame(0.02);
    const float left = cell->Visibility();
    for (int i = 0; i < 3; ++i) Frame(0.3);
    EXPECT_EQ(cell->Visibility(), left) << "no fade runs once the manager is gone";
    EXPECT_LT(left, 1.0f);
}

// The registries are static and outlive each test, so they are emptied after every one. No engine
// fixture is needed, because cells without a manager never start a fade.
class RegistryTest : public ::testing::Test {
  protected:
    void TearDown() override {
        MaskRender::_cells().Clear();
        SecondMaskRender::_cells().Clear();
        OutlineRender::_cells().Clear();
        // Two calls are needed: this one empties the path cells, and the overload below without an
        // argument empties only the click positions.
        PathLineRender::UnregisterAllCell();
        PathLineRender::UnregisterCell();
    }
    static std::shared_ptr<GridCell> Cell() {
        return std::make_shared<GridCell>(nullptr, engine::Vector3{}, Matrix4x4::identity());
    }
};

TEST_F(RegistryTest, RegisterAppendsUnregisterRemovesTheFirstSameCell) {
    auto a = Cell(), b = Cell(), stranger = Cell();
    MaskRender::RegisterCell(a);
    MaskRender::RegisterCell(b);
    MaskRender::RegisterCell(a);
    MaskRender::RegisterCell(nullptr);
    using List = std::vector<std::shared_ptr<GridCell>>;
    EXPECT_EQ(MaskRender::_cells().cells(), (List{a, b, a}))
        << "twice held twice; an empty reference adds nothing";
    // Of the list a, b, a only the first a goes, leaving b, a. A cell registered twice must be
    // unregistered twice.
    MaskRender::UnregisterCell(a);
    EXPECT_EQ(MaskRender::_cells().cells(), (List{b, a})) << "the earlier entry goes";
    // Removing a cell that was never registered changes nothing.
    MaskRender::UnregisterCell(stranger);
    EXPECT_EQ(MaskRender::_cells().cells(), (List{b, a}));
    // Each registry holds its own entries.
    OutlineRender::RegisterCell(b);
    MaskRender::UnregisterCell(b);
    EXPECT_EQ(OutlineRender::_cells().cells(), (List{b}));
    EXPECT_EQ(MaskRender::_cells().cells(), (List{a}));
    auto second = std::make_shared<SecondGridCell>(nullptr, engine::Vector3{}, Matrix4x4::identity());
    SecondMaskRender::RegisterCell(second);
    SecondMaskRender::UnregisterCell(second);
    EXPECT_EQ(SecondMaskRender::_cells().size(), 0);
}

TEST_F(RegistryTest, PathLineClearsEachListOnItsOwn) {
    auto path = std::make_shared<PathGridCell>();
    PathLineRender::RegisterCell(path);
    PathLineRender::RegisterPosCell(Cell());
    PathLineRender::UnregisterCell();
    EXPECT_EQ(PathLineRender::_posCells().size(), 0);
    EXPECT_EQ(PathLineRender::_cells().size(), 1) << "the path cells stay";
    PathLineRender::RegisterPosCell(Cell());
    PathLineRender::UnregisterAllCell();
    EXPECT_EQ(PathLineRender::_cells().size(), 0);
    EXPECT_EQ(PathLineRender::_posCells().size(), 1) << "the click positions stay";
    PathLineRender::RegisterCell(path);
    // With an argument, the same name removes one path cell instead of clearing the positions.
    PathLineRender::UnregisterCell(path);
    EXPECT_EQ(PathLineRender::_cells().size(), 0);
}

TEST(PathGridCell, MatricesTurnAboutYAndMoveToThePosition) {
    PathGridCell cell;
    // Until an angle and position are given, the matrix is all zeros, not the identity.
    EXPECT_EQ(cell.TransformMatrixIn(), Matrix4x4::zero());
    const engine::Vector3 pos{2, 0, 3};
    cell.CreateWithLocalEulerAngle(pos, 0, 90);
    EXPECT_EQ(cell.Position(), pos);
    EXPECT_EQ(cell.TransformMatrixIn(), Matrix4x4::Translate(pos));
    // The turn takes (1, 0, 0) to (0, 0, -1), and adding the position (2, 0, 3) gives (2, 0, 2).
    // Moving first and turning afterwards would land elsewhere.
    const engine::Vector3 x = cell.TransformMatrixOut().MultiplyPoint3x4({1, 0, 0});
    EXPECT_NEAR(x.x, 2, 1e-5);
    EXPECT_NEAR(x.z, 2, 1e-5) << "a quarter turn about y takes +x to -z";
    EXPECT_EQ(cell.TransformMatrixOut().GetPosition(), pos);
}

}  // namespace
}  // namespace render
