// The cell cull and batch: the corner rule of the culling job (also on the job workers), and the gather
// of the first 1023 cells that pass, in order, with their values at the instance slot. The "Threaded"
// suites run under ThreadSanitizer too.
#include "render/features/cell_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/graphics/shader.h"
#include "render/features/cell_quad.h"
#include "render/features/culling_job.h"
#include "render/features/frame_temp_arrays.h"

namespace render {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Runs each case twice, once through Execute on a single index and once through CullCells on the
// job workers, and expects the same verdict from both. The half size is 0.5, so an unscaled cell
// at x has its corners at x - 0.5 and x + 0.5.
TEST(CullingJobThreaded, CornerRule) {
    const Matrix4x4 view = Matrix4x4::Scale({1, 1, -1});  // at the origin, looking along +z
    const Matrix4x4 perspective = Matrix4x4::Perspective(60, 1, 0.3f, 100) * view;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4 broken = Matrix4x4::identity();
    // A NaN in the x offset makes the x of the corners NaN, and ordered comparisons with NaN are
    // false, so no corner can count as inside.
    broken(0, 3) = nan;
    struct Case {
        const char* what;
        Matrix4x4 vp;
        Matrix4x4 cell;
        bool culled;
    };
    // With the identity, clip x equals world x. At 1.49 the nearest corner is at 0.99 and keeps
    // the cell; at 1.5 it is exactly 1 and does not count. Scaled by 10, the corners sit at 5 and
    // -5, so the cell is culled although it covers the view. Behind the camera w is negative,
    // where a test of x between -w and w could not pass, yet the cell is expected to stay.
    const Case cases[] = {
        {"in the middle", Matrix4x4::identity(), Matrix4x4::identity(), false},
        {"beside the view", Matrix4x4::identity(), Matrix4x4::Translate({3, 0, 0}), true},
        {"one corner just inside", Matrix4x4::identity(), Matrix4x4::Translate({1.49f, 0, 0}), false},
        {"corner exactly on the border", Matrix4x4::identity(), Matrix4x4::Translate({1.5f, 0, 0}), true},
        {"covering the view with every corner outside", Matrix4x4::identity(), Matrix4x4::Scale({10, 10, 10}),
         true},
        {"behind a perspective camera (w < 0)", perspective, Matrix4x4::Translate({0, 0, -5}), false},
        {"ahead of a perspective camera", perspective, Matrix4x4::Translate({0, 0, 5}), false},
        {"not a number", Matrix4x4::identity(), broken, true},
    };
    engine::NativeArray<Matrix4x4> transforms(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        transforms[0] = c.cell;
        CullingJob job{c.vp, 0.5f, transforms, engine::NativeArray<bool>(1)};
        job.Execute(0);
        EXPECT_EQ(job.culled[0], c.culled);
        EXPECT_EQ(CullCells(transforms, 1, c.vp, 0.5f)[0], c.culled) << "on the job workers";
    }
}

// Shared inputs for RunCellBatch. The quad's half size of 0.5 matches the one the tests hand to
// the cull, and the matrix and value buffers have 1023 entries, one per slot a full batch can
// fill.
class CellBatchThreaded : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::ShaderPass pass;
        pass.name = "Mask";
        material = std::make_shared<engine::Material>(engine::Shader::Create("BatchTest", {pass}, 2000, true),
                                                      "Mask");
        material->SetEnableInstancing(true);
        mesh = BuildCellQuad(0.5f);
    }
    std::shared_ptr<engine::Material> material;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<Matrix4x4> matrices = std::vector<Matrix4x4>(1023, Matrix4x4::identity());
    // Candidate values start at 0, so a slot still holding -1 was not written.
    std::vector<float> values = std::vector<float>(1023, -1.0f);
    const int valuesId = engine::PropertyToID("_Visibility");
};

// 1500 candidates, every fifth one outside the view: the first 1023 that pass are drawn in order,
// each with its own matrix and value at its slot.
TEST_F(CellBatchThreaded, GathersTheFirst1023PassingCellsInOrder) {
    const int n = 1500;
    std::vector<Matrix4x4> cells;
    std::vector<float> cellValues;
    for (int i = 0; i < n; ++i) {
        // x = 5 puts the nearest corner at 4.5, outside the view; the others stay below 0.1 and
        // pass. That x repeats every 100 cells, so z grows with i to keep the matrices distinct.
        const float x = i % 5 == 4 ? 5.0f : 0.001f * static_cast<float>(i % 100);
        cells.push_back(Matrix4x4::Translate({x, 0, 0.0001f * static_cast<float>(i)}));
        cellValues.push_back(static_cast<float>(i));
    }
    engine::CommandBuffer cmd;
    // This entry is built before the batch fills the values, yet the draw is expected to carry the
    // filled ones, so it has to refer to the vector and not to a copy.
    const InstanceArray arrays[] = {{valuesId, values}};
    // The first callback gives the matrix of candidate i; the second stores its value under the
    // slot it was given. Candidate 4 is culled, so candidate 5 lands in slot 4.
    const int count = RunCellBatch(
        cmd, {Matrix4x4::identity(), 0.5f, matrices, arrays, mesh, material}, n,
        [&](int i) { return cells[i]; }, [&](int i, int slot) { values[slot] = cellValues[i]; });
    ASSERT_EQ(count, 1023);
    std::vector<int> expected;
    // Four of five candidates pass, 1200 in total, so the limit ends the gather: slot s holds
    // candidate 5 * (s / 4) + s % 4, which makes slot 1022 candidate 1277.
    for (int i = 0; i < n && static_cast<int>(expected.size()) < 1023; ++i)
        if (i % 5 != 4) expected.push_back(i);
    for (int slot = 0; slot < count; ++slot) {
        ASSERT_EQ(matrices[slot], cells[expected[slot]]) << slot;
        ASSERT_EQ(values[slot], cellValues[expected[slot]]) << slot;
    }
    ASSERT_EQ(cmd.commands().size(), 1u);
    const auto& draw = std::get<engine::command::DrawMeshInstanced>(cmd.commands()[0]);
    EXPECT_EQ(draw.matrices->size(), 1023u);
    EXPECT_EQ((*draw.matrices)[1022], cells[expected[1022]]);
    EXPECT_EQ(draw.subMesh, 0);
    EXPECT_EQ(draw.pass, 0);
    const std::vector<float>* sent = nullptr;
    for (const auto& [id, value] : *draw.properties)
        if (id == valuesId) sent = std::get_if<std::vector<float>>(&value);
    ASSERT_TRUE(sent);
    EXPECT_EQ(*sent, values) << "the whole array goes with the draw";
}

TEST_F(CellBatchThreaded, EmptyRegistryRecordsADrawOfNothingAndLaterSlotsKeepTheirValues) {
    engine::CommandBuffer cmd;
    values[0] = 7;
    const InstanceArray arrays[] = {{valuesId, values}};
    const int count = RunCellBatch(
        cmd, {Matrix4x4::identity(), 0.5f, matrices, arrays, mesh, material}, 0,
        [&](int) { return Matrix4x4::identity(); }, [&](int, int) {});
    EXPECT_EQ(count, 0);
    ASSERT_EQ(cmd.commands().size(), 1u);
    // The draw's matrices follow the count, not the size of the 1023-entry buffer behind them.
    EXPECT_TRUE(std::get<engine::command::DrawMeshInstanced>(cmd.commands()[0]).matrices->empty());
    EXPECT_EQ(values[0], 7);
}

TEST(FrameTempArrays, AReusedBlockIsZeroOverTheLengthAsked) {
    engine::NativeArray<float> first = FrameTempArrays<float>::Take(100);
    // Kept before Return, which leaves the handle without its block.
    float* block = first.data();
    for (int i = 0; i < 100; ++i) first[i] = 5;
    FrameTempArrays<float>::Return(first);
    EXPECT_FALSE(first.IsCreated());
    engine::NativeArray<float> again = FrameTempArrays<float>::Take(60);
    EXPECT_EQ(again.data(), block) << "the block given back serves the next batch";
    // The block still held 5s when it was given back, so zeros here mean that Take cleared it.
    for (int i = 0; i < 60; ++i) ASSERT_EQ(again[i], 0) << i;
    engine::NativeArray<float> bigger = FrameTempArrays<float>::Take(200);
    EXPECT_EQ(bigger.Length(), 200);
    FrameTempArrays<float>::Return(again);
    FrameTempArrays<float>::Return(bigger);
}

TEST(CellQuad, VerticesUvsAndTriangles) {
    auto quad = BuildCellQuad(1.5f);
    auto data = quad->uploadedData();
    ASSERT_TRUE(data);
    EXPECT_FALSE(quad->isReadable());
    EXPECT_EQ(data->vertices,
              (std::vector<Vector3>{{-1.5f, 0, -1.5f}, {-1.5f, 0, 1.5f}, {1.5f, 0, 1.5f}, {1.5f, 0, -1.5f}}));
    // u follows x and v follows z. The two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(data->uv, (std::vector<engine::Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(data->subMeshes, (std::vector<std::vector<std::int32_t>>{{0, 1, 2, 0, 2, 3}}));
}

}  // namespace
}  // namespace render
