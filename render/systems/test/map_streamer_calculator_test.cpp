// Map-block visibility: the block numbering, the hit points of the corner rays and the corners in view,
// the shared result array and its stale tail, refused sizes, and the call from a script.
#include "render/systems/map_streamer_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "binding/engine_lua.h"
#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"
#include "render/render_wrappers.h"

namespace render {
namespace {

using engine::Camera;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

class MapBlocks : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        MapStreamerCalculator::Reset();
    }
    void TearDown() override {
        MapStreamerCalculator::Reset();
        EngineTest::TearDown();
    }
    // A camera at a position, pitched down by pitch degrees (negative: up), looking along +z.
    static Camera* CameraAt(Vector3 p, float pitch) {
        Camera* c = engine::GameObject::Create("Map Camera")->AddComponent<Camera>();
        c->transform()->SetPosition(p);
        c->transform()->SetRotation(Quaternion::Euler(pitch, 0, 0));
        c->SetAspect(16.0f / 9.0f);
        return c;
    }
    // A job whose matrix puts no corner into the view (w = 0 everywhere), so only hit points count.
    static CalculateBlockVisibility HitsOnly(int xLen, int zLen, float size, std::vector<Vector3> hits) {
        CalculateBlockVisibility job;
        job.xLen = xLen;
        job.zLen = zLen;
        job.blockSize = size;
        const float far = 1e9f;
        hits.resize(4, Vector3(-far, 0, -far));
        job.frustumOnGroundHitPoint_0 = hits[0];
        job.frustumOnGroundHitPoint_1 = hits[1];
        job.frustumOnGroundHitPoint_2 = hits[2];
        job.frustumOnGroundHitPoint_3 = hits[3];
        job.WorldToViewPortSpaceTransform = Matrix4x4::zero();
        return job;
    }
    static std::vector<int> Seen(const CalculateBlockVisibility& job) {
        std::vector<int> seen;
        for (int i = 0; i < job.xLen * job.zLen; ++i)
            if (job.IsSeen(i)) seen.push_back(i);
        return seen;
    }
};

TEST_F(MapBlocks, TheQuotientRunsAlongXAndTheRemainderAlongZ) {
    struct Case {
        Vector3 hit;
        std::vector<int> seen;
        const char* what;
    };
    const Case cases[] = {
        {{6, 0, 6}, {4}, "block 4 = column 1 (4 div 3) along x, row 1 (4 mod 3) along z: 4..8 in x and z"},
        {{6, 0, 2}, {3}, "column 1 along x, row 0 along z"},
        {{2, 0, 10}, {2}, "column 0 along x, row 2 along z"},
        {{4, 0, 2}, {0, 3}, "a point on the edge x = 4 is in both blocks that share it"},
        {{4, 0, 4}, {0, 1, 3, 4}, "a shared corner is in all four blocks"},
        {{6, 7, 6}, {4}, "the height is not tested"},
        {{9, 0, 6}, {}, "past the last column (3 values along z, 2 along x)"},
        {{NAN, 0, 6}, {}, "NaN fails every comparison"},
    };
    for (const Case& c : cases) EXPECT_EQ(Seen(HitsOnly(3, 2, 4, {c.hit})), c.seen) << c.what;
}

TEST_F(MapBlocks, ACornerInsideTheViewMakesTheBlockSeenEdgesIncluded) {
    // The identity maps a corner (x, 0, z) to (x, 0) with w = 1: only x decides, within -1..1.
    CalculateBlockVisibility job = HitsOnly(2, 2, 1, {});
    job.WorldToViewPortSpaceTransform = Matrix4x4::identity();
    EXPECT_EQ(Seen(job), (std::vector<int>{0, 1, 2, 3})) << "x = 1 is the view's right edge, included";
    job.blockSize = 2;
    EXPECT_EQ(Seen(job), (std::vector<int>{0, 1})) << "column 1 runs from x = 2 to 4";
    // A block that crosses the view with no corner inside and no hit point is not seen.
    job.blockSize = 4;
    job.xLen = 1;
    job.zLen = 1;
    job.WorldToViewPortSpaceTransform = Matrix4x4::Translate({-2, 0, 0});
    EXPECT_EQ(Seen(job), std::vector<int>{})
        << "corners at x = -2 and 2 miss -1..1 though the block spans it";
}

TEST_F(MapBlocks, CornerRaysMeetTheGroundEvenBehindTheCameraButNeverWhenParallel) {
    // Pitched up 20 degrees: the top rays point away from the ground; their lines meet it behind.
    Camera* up = CameraAt({0, 10, 0}, -20);
    CalculateBlockVisibility job = MapStreamerCalculator::MakeJob(*up, 4, 4, 10);
    EXPECT_LT(job.frustumOnGroundHitPoint_0.z, 0) << "top right, behind the camera";
    EXPECT_LT(job.frustumOnGroundHitPoint_2.z, 0) << "top left, behind the camera";
    EXPECT_NEAR(job.frustumOnGroundHitPoint_0.y, 0, 1e-4f);
    EXPECT_GT(job.frustumOnGroundHitPoint_1.z, 0) << "bottom right, in front";
    // That point counts like any other: with the camera moved so it falls on the map, its block is seen.
    CalculateBlockVisibility behind = HitsOnly(4, 4, 10, {Vector3(15, 0, 15)});
    EXPECT_EQ(Seen(behind), std::vector<int>{5});

    // A level camera with no view angle: every corner ray runs parallel to the ground.
    Camera* level = CameraAt({5, 10, 5}, 0);
    level->fieldOfView = 0;
    job = MapStreamerCalculator::MakeJob(*level, 4, 4, 10);
    for (const Vector3& hit : {job.frustumOnGroundHitPoint_0, job.frustumOnGroundHitPoint_1,
                               job.frustumOnGroundHitPoint_2, job.frustumOnGroundHitPoint_3})
        EXPECT_FALSE(std::isfinite(hit.x) && std::isfinite(hit.z));
    job.WorldToViewPortSpaceTransform = Matrix4x4::zero();
    EXPECT_EQ(Seen(job), std::vector<int>{}) << "a point without finite coordinates never makes a block seen";
}

TEST_F(MapBlocks, EveryCallAnswersWithTheSharedArrayWhoseTailKeepsEarlierResults) {
    Camera* camera = CameraAt({24, 15, 24}, 90);
    ASSERT_EQ(MapStreamerCalculator::blockVisibilityResult()->Length(), 100u);
    auto first = MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, 12, 12, 4);
    ASSERT_EQ(first->Length(), 200u) << "144 entries need more than 100: max(2 x 100, 144)";
    const std::vector<unsigned char> before = first->values;
    // The results equal the job's tests of each block.
    const CalculateBlockVisibility job = MapStreamerCalculator::MakeJob(*camera, 12, 12, 4);
    int seen = 0;
    for (int i = 0; i < 144; ++i) {
        EXPECT_EQ(first->Get(i), job.IsSeen(i)) << "block " << i;
        seen += first->Get(i);
    }
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 144);

    camera->transform()->SetPosition({200, 30, 200});  // far from every block
    auto second = MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, 10, 10, 4);
    EXPECT_EQ(second.get(), first.get()) << "the same array";
    EXPECT_EQ(second->Length(), 200u);
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(second->Get(i)) << "block " << i;
    for (int i = 100; i < 144; ++i) EXPECT_EQ(second->values[i], before[i]) << "stale entry " << i;
}

TEST_F(MapBlocks, SizesWithoutBlocksLeaveTheArrayAndTooManyAreRefusedBeforeAllocating) {
    Camera* camera = CameraAt({0, 30, 0}, 90);
    auto array = MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, 5, 5, 4);
    const std::vector<unsigned char> before = array->values;
    struct Case {
        int xLen, yLen;
        float size;
    };
    for (const Case& c : {Case{0, 5, 4}, Case{5, 0, 4}, Case{-3, -3, 4}, Case{-1, 5, 4}, Case{5, 5, 0},
                          Case{5, 5, -1}, Case{5, 5, NAN}, Case{5, 5, INFINITY}}) {
        auto same = MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, c.xLen, c.yLen, c.size);
        EXPECT_EQ(same.get(), array.get());
        EXPECT_EQ(same->values, before) << c.xLen << " x " << c.yLen << " of " << c.size;
    }
    // 65536 x 65536 wraps to 0 in 32 bits; counted in 64 it is refused with its count.
    try {
        MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, 65536, 65536, 1);
        ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("4294967296"), std::string::npos) << e.what();
    }
    EXPECT_THROW(MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, 4001, 4000, 1),
                 std::invalid_argument);
    EXPECT_EQ(MapStreamerCalculator::blockVisibilityResult().get(), array.get());
    EXPECT_EQ(array->Length(), 100u);
    EXPECT_THROW(MapStreamerCalculator::DoCalculateMapBlockVisibility(nullptr, 2, 2, 1),
                 std::invalid_argument);
}

TEST_F(MapBlocks, ThreadedJobOverManyBlocksMatchesTheTestsOfEachBlock) {
    Camera* camera = CameraAt({100, 60, -20}, 40);
    auto result = MapStreamerCalculator::DoCalculateMapBlockVisibility(camera, 128, 96, 2);
    const CalculateBlockVisibility job = MapStreamerCalculator::MakeJob(*camera, 128, 96, 2);
    int mismatches = 0;
    for (int i = 0; i < 128 * 96; ++i) mismatches += result->Get(i) != job.IsSeen(i);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(MapBlocks, ScriptsCallItAndReadTheArray) {
    engine::ComponentTypes::Register<Camera>("Camera");
    binding::testing::FakeReader reader;
    binding::LuaState s;
    binding::RegisterEngineWrappers(s.L());
    RegisterRenderWrappers(s.L());
    s.DoString(R"lua(
        local go = GameObject.New("Map Camera")
        go.transform.position = Vector3.New(6, 40, 6)
        go.transform.eulerAngles = Vector3.New(90, 0, 0)
        local cam = go:AddComponent("Camera")
        local seen = MapStreamerCalculator.DoCalculateMapBlockVisibility(cam, 3, 2, 4)
        assert(seen.Length == 100, seen.Length)
        assert(seen[4] == true, "the block under the camera")
        assert(seen[-1] == nil and seen[100] == nil)
        local ok, err = pcall(MapStreamerCalculator.DoCalculateMapBlockVisibility, cam, 5000, 5000, 1)
        assert(not ok and tostring(err):find("25000000"), tostring(err))
        assert(not pcall(MapStreamerCalculator.DoCalculateMapBlockVisibility, nil, 3, 2, 4))
    )lua",
               "t");
}

}  // namespace
}  // namespace render
