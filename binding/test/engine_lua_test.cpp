// The engine's classes as the scripts see them: value tables for vectors, rotations and colours, and
// borrowed game objects, components and transforms that read as nil once destroyed.
#include "binding/engine_lua.h"

#include <gtest/gtest.h>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"

namespace binding {
namespace {

// An empty component, there to give AddComponent("Marker") a registered type that has no behaviour
// of its own.
class Marker : public engine::Component {};

// The reader is declared before the state, so it is installed when the state is built and is
// destroyed after it. SetUp runs the engine's own set-up first, then registers Marker and the
// wrappers that the scripts use.
class EngineLuaTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::ComponentTypes::Register<Marker>("Marker");
        RegisterEngineWrappers(s.L());
    }
    void Run(const char* code) { s.DoString(code, "t"); }
    testing::FakeReader reader;
    LuaState s;
};

TEST_F(EngineLuaTest, VectorsRotationsAndColoursAreValueTables) {
    // Values are picked so that results can be worked out by hand: (1, 2, 3) plus one * 2 gives
    // (3, 4, 5), and a quarter turn about y takes forward to +x, so applying it twice gives 180
    // degrees. Results that pass through roots or trigonometry are compared with a tolerance, the
    // others exactly. Scaling a colour scales its alpha too, hence the 0.5 at the end.
    Run(R"lua(
        local v = Vector3.New(1, 2, 3)
        assert(v.x == 1 and v.y == 2 and v.z == 3)
        local w = v + Vector3.one * 2
        assert(w == Vector3.New(3, 4, 5), tostring(w))
        assert(-v == Vector3.New(-1, -2, -3) and v / 2 == Vector3.New(0.5, 1, 1.5) and 2 * v == v * 2)
        assert(Vector3.Dot(v, v) == 14 and v.sqrMagnitude == 14)
        assert(Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward)
        assert(math.abs(Vector3.New(3, 4, 0).magnitude - 5) < 1e-6)
        assert(math.abs(Vector3.New(0, 0, 9).normalized.z - 1) < 1e-6)
        assert(tostring(v) == "(1, 2, 3)", tostring(v))
        -- plain tables are vectors too
        assert(Vector3.Distance({x = 0, y = 0, z = 0}, {x = 0, y = 3, z = 4}) == 5)
        assert(Vector2.New(1, 2) + Vector2.one == Vector2.New(2, 3))
        assert(Vector2.New().x == 0 and Vector4.New(1, 2, 3, 4).w == 4)

        local q = Quaternion.Euler(0, 90, 0)
        local f = q * Vector3.forward
        assert(math.abs(f.x - 1) < 1e-6 and math.abs(f.z) < 1e-6, tostring(f))
        local e = (q * q).eulerAngles
        assert(math.abs(e.y - 180) < 1e-3, tostring(e))
        assert(Quaternion.Euler(Vector3.New(0, 90, 0)) == q)
        assert(math.abs(Quaternion.Angle(Quaternion.identity, q) - 90) < 1e-3)
        local back = Quaternion.Inverse(q) * f
        assert(math.abs(back.z - 1) < 1e-6)

        local c = Color.New(1, 0.5, 0)
        assert(c.a == 1 and c * 0.5 == Color.New(0.5, 0.25, 0, 0.5))
        assert(Color.white * Color.New(0.5, 0.5, 0.5, 1) == Color.New(0.5, 0.5, 0.5, 1))
    )lua");
    // A plain table may serve as a vector, but one that lacks z is refused instead of being read
    // with z as 0.
    EXPECT_THROW(Run("Vector3.Dot(Vector3.one, {x = 1, y = 2})"), LuaError);
    try {
        Run("Quaternion.Inverse(5)");
        // Reached only when the call does not throw, so a silently accepted number fails the test
        // too.
        ADD_FAILURE();
    } catch (const LuaError& e) {
        // The text matters as well as the throw: it has to name the type wanted and the type
        // given.
        EXPECT_NE(std::string(e.what()).find("Quaternion expected, got number"), std::string::npos)
            << e.what();
    }
}

TEST_F(EngineLuaTest, GameObjectsAndTransforms) {
    // The root stands at x = 10 with scale 2, so a child at local x = 1 is at 10 + 2 * 1 = 12.
    // Clearing the parent keeps that pose and the scale of 2, and SetParent without its second
    // argument keeps the world pose too, which brings local x back to (12 - 10) / 2 = 1. The
    // variable kept is global on purpose, so that the later Run can still reach the arm.
    Run(R"lua(
        local root = GameObject.New("Root")
        local arm = GameObject.New("Arm")
        assert(root.transform.gameObject == root and root.name == "Root")
        root.transform.position = Vector3.New(10, 0, 0)
        root.transform.localScale = Vector3.New(2, 2, 2)
        arm.transform:SetParent(root.transform, false)
        arm.transform.localPosition = Vector3.New(1, 0, 0)
        assert(arm.transform.position == Vector3.New(12, 0, 0), tostring(arm.transform.position))
        assert(arm.transform.parent == root.transform and root.transform.childCount == 1)
        assert(root.transform:Find("Arm") == arm.transform and GameObject.Find("Root/Arm") == arm)
        assert(arm.transform:IsChildOf(root.transform) and arm.transform.root == root.transform)

        -- `parent =` keeps the world pose
        arm.transform.parent = nil
        assert(arm.transform.position == Vector3.New(12, 0, 0) and arm.transform.localScale == Vector3.New(2, 2, 2))
        arm.transform:SetParent(root.transform)
        assert(arm.transform.localPosition == Vector3.New(1, 0, 0))

        arm.transform:LookAt(Vector3.New(12, 0, 5))
        local fwd = arm.transform.forward
        assert(math.abs(fwd.z - 1) < 1e-5, tostring(fwd))
        assert(arm.transform:TransformPoint(Vector3.zero) == arm.transform.position)

        root:SetActive(false)
        assert(arm.activeSelf and not arm.activeInHierarchy)
        root:SetActive(true)
        arm.layer = 9
        assert(arm.layer == 9)

        local m = arm:AddComponent("Marker")
        assert(m and m.gameObject == arm and m.transform == arm.transform and m.enabled)
        assert(arm:GetComponent("Component") == arm.transform, "the transform comes first")
        assert(arm:GetComponent("Transform") == arm.transform and m:GetComponent("Transform") == arm.transform)
        assert(arm:AddComponent("NoSuchType") == nil and arm:GetComponent("NoSuchType") == nil)
        kept = arm
        GameObject.Destroy(root)
    )lua");
    // The script asked for the root's destruction; the checks below come after a frame has passed,
    // when the object is gone.
    Frame();
    // A destroyed object's members are refused, as for any host object that is gone.
    Run("assert(not pcall(function() return kept.name end))");
    // Only the root was passed to Destroy, so the arm can have gone only through its parent.
    EXPECT_EQ(engine::GameObject::Find("Arm"), nullptr) << "children go with their parent";
}

}  // namespace
}  // namespace binding
