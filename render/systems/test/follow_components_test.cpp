// HideOutsideView and UIFollow3DGo: the visibility test with its margins, reporting to the script's
// function, the UI placement through an orthographic UI camera and a parent, and the fields as the
// scripts see them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "binding/engine_lua.h"
#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/rect_transform.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"
#include "render/render_wrappers.h"
#include "render/systems/hide_outside_view.h"
#include "render/systems/ui_follow_3d_go.h"

namespace render {
namespace {

using engine::Camera;
using engine::GameObject;
using engine::Matrix4x4;
using engine::Vector2;
using engine::Vector3;

// Gives each test a fresh Lua state that knows the component types by name, with the class state
// of both systems reset before and after. The tests either call the calculator directly or build
// objects, run Frame() and look at the components, the logged exceptions or the Lua globals.
// Globals set in one Run call are still there in the next, since all of them use the same state.
class FollowComponents : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        HideOutsideViewSystem::ResetClassState();
        UIFollow3DGoSystem::ResetClassState();
        engine::ComponentTypes::Register<Camera>("Camera");
        engine::ComponentTypes::Register<HideOutsideView>("HideOutsideView");
        engine::ComponentTypes::Register<UIFollow3DGo>("UIFollow3DGo");
        // RectTransform is added with its own creator because it becomes the object's transform
        // instead of standing beside it; a script test below checks that canvas.transform equals
        // the added component. The scene fields are ignored here.
        engine::ComponentTypes::Add("RectTransform", [](GameObject& o, const engine::ComponentFields&) {
            return static_cast<engine::Component*>(o.UseRectTransform());
        });
        binding::RegisterEngineWrappers(s.L());
        RegisterRenderWrappers(s.L());
    }
    void TearDown() override {
        // The engine goes down first and the class state is reset after it, the reverse of the
        // order in SetUp.
        EngineTest::TearDown();
        HideOutsideViewSystem::ResetClassState();
        UIFollow3DGoSystem::ResetClassState();
    }
    void Run(const char* code) { s.DoString(code, "t"); }
    // The aspect is set by hand so that the expected positions can be written with 16/9, whatever
    // the size of the screen.
    static Camera* CameraAt(const std::string& name, Vector3 p) {
        Camera* c = GameObject::Create(name)->AddComponent<Camera>();
        c->transform()->SetPosition(p);
        c->SetAspect(16.0f / 9.0f);
        return c;
    }

    // Declared before the Lua state, so it is built first and destroyed last: the reader outlives
    // the state.
    binding::testing::FakeReader reader;
    binding::LuaState s;
};

TEST_F(FollowComponents, TheViewIsWidenedByTheMarginWithStrictEdges) {
    // With identity matrices c = (p, 1): vx = (x + 1) / 2, vy = (y + 1) / 2.
    struct Case {
        Vector3 p;
        Vector2 margin;
        bool visible;
        const char* what;
    };
    // The cases with margin (0.1, 0.2) also show which part belongs to which axis: y = 1.39 gives
    // vy = 1.195, inside 1.2 but outside 1.1, so it passes only when the second part widens the
    // vertical range.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0}, true, "the centre"},
        {{-1, 0, 0}, {0, 0}, false, "vx = 0, the left edge, is outside"},
        {{1, 0, 0}, {0, 0}, false, "vx = 1"},
        {{0, -1, 0}, {0, 0}, false, "vy = 0"},
        {{0, 1, 0}, {0, 0}, false, "vy = 1"},
        {{0.999f, -0.999f, 0}, {0, 0}, true, "just inside a corner"},
        {{-1.19f, 0, 0}, {0.1f, 0.2f}, true, "vx = -0.095 > -0.1"},
        {{-1.21f, 0, 0}, {0.1f, 0.2f}, false, "vx = -0.105"},
        {{1.19f, 0, 0}, {0.1f, 0.2f}, true, "vx = 1.095 < 1.1"},
        {{1.21f, 0, 0}, {0.1f, 0.2f}, false, "vx = 1.105"},
        {{0, 1.39f, 0}, {0.1f, 0.2f}, true, "vy = 1.195 < 1.2"},
        {{0, -1.41f, 0}, {0.1f, 0.2f}, false, "vy = -0.205"},
        {{NAN, 0, 0}, {0.1f, 0.2f}, false, "NaN fails every comparison"},
    };
    for (const Case& c : cases) {
        const HideOutsideViewComponent record{c.p, Matrix4x4::identity(), Matrix4x4::identity(), c.margin};
        EXPECT_EQ(HideOutsideViewCalculator::IsVisible(record), c.visible) << c.what;
    }
    // Behind a perspective camera: w < 0 is not tested, so the mirrored projection decides.
    Camera* camera = CameraAt("Camera", {0, 0, 0});
    // The point lies five units behind the camera and close to its axis. Dividing by the negative
    // w only flips its small x and y around the centre, so both stay between 0 and 1.
    const HideOutsideViewComponent behind{
        {0.2f, 0.1f, -5}, camera->worldToCameraMatrix(), camera->projectionMatrix(), {0, 0}};
    EXPECT_TRUE(HideOutsideViewCalculator::IsVisible(behind));
}

TEST_F(FollowComponents, TheScriptHearsTheFirstResultAndThenOnlyChanges) {
    CameraAt("Main", {0, 0, -10});
    // The unit starts at x = 100, far to the side of a camera that looks along +z from z = -10, so
    // its first result is false. This shows that a first result is reported even when it is "not
    // visible".
    Run(R"lua(
        calls = {}
        local go = GameObject.New("Unit")
        hov = go:AddComponent("HideOutsideView")
        hov.worldCamera = GameObject.Find("Main"):GetComponent("Camera")
        hov.marginRate = Vector2.New(0, 0)
        hov.onVisibilityChange = function(visible) calls[#calls + 1] = visible end
        go.transform.position = Vector3.New(100, 0, 0)
        assert(hov.worldCamera ~= nil and hov.marginRate.x == 0 and hov:NeedCalculation())
    )lua");
    // The first frame brings the result, the second proves that an unchanged one is not reported
    // again.
    Frame();
    Frame();
    Run("assert(#calls == 1 and calls[1] == false, 'the first result, false, once')");
    // The origin lies on the camera's axis, ten units ahead, so the result turns to true.
    Run(R"lua(hov.transform.position = Vector3.New(0, 0, 0))lua");
    Frame();
    Frame();
    Run("assert(#calls == 2 and calls[2] == true)");
    // Disabled while visible, enabled again while still visible: no call.
    Run("hov.enabled = false");
    Frame();
    // The last reported value has to survive being disabled. If it were dropped, the next frame
    // would count as a first result and calls would hold three entries.
    Run("hov.enabled = true");
    Frame();
    Run("assert(#calls == 2, #calls)");
    // Scripts may call the two operations themselves.
    Run("hov:ApplyChange(true) assert(#calls == 2) hov:ApplyChange(false) assert(#calls == 3)");
}

TEST_F(FollowComponents, ALuaErrorEndsTheApplyLoopAndTheChangeIsNotReportedAgain) {
    CameraAt("Main", {0, 0, -10});
    // Both objects stand at the origin in view of the camera, so both have a first result to
    // report in the same frame. The function notes its name before it raises the error, which lets
    // the checks see the call that failed.
    Run(R"lua(
        calls = {}
        local cam = GameObject.Find("Main"):GetComponent("Camera")
        for i, name in ipairs({"first", "second"}) do
            local h = GameObject.New(name):AddComponent("HideOutsideView")
            h.worldCamera = cam
            h.onVisibilityChange = function(v)
                calls[#calls + 1] = name
                if name == "first" then error("boom") end
            end
        end
    )lua");
    Frame();
    // The error from "first" leaves the loop before "second" gets its turn, so one call is noted
    // in this frame.
    Run("assert(#calls == 1 and calls[1] == 'first', table.concat(calls, ','))");
    EXPECT_FALSE(Messages(engine::LogType::Exception).empty());
    // "first" counts as reported although its function failed, so it is silent now. "second" is
    // still waiting for its first result and gets it here, which makes two calls.
    Frame();
    Run("assert(#calls == 2 and calls[2] == 'second', table.concat(calls, ','))");
}

TEST_F(FollowComponents, AJoinedComponentWithoutItsCameraStopsThePassForAll) {
    Camera* camera = CameraAt("Main", {0, 0, -10});
    auto* ok = GameObject::Create("ok")->AddComponent<HideOutsideView>();
    ok->worldCamera = camera;
    // This one never gets a worldCamera. The other was created earlier and has a valid camera, yet
    // it must stay without a result as well, so the order of creation does not help it.
    auto* missing = GameObject::Create("missing")->AddComponent<HideOutsideView>();
    Frame();
    Frame();
    EXPECT_FALSE(ok->isVisible().has_value()) << "no result while a camera is missing";
    EXPECT_GE(Messages(engine::LogType::Exception).size(), 2u) << "every frame";
    // Disabling the component takes it out of the pass, and the next frame gives the other its
    // first result without further repair.
    missing->SetEnabled(false);
    Frame();
    EXPECT_EQ(ok->isVisible(), std::optional<bool>(true));
    // The other system was never made.
    int systems = 0;
    // Systems are components on objects of the player, so a search through all objects finds one
    // if it exists. This test uses only HideOutsideView, and that must not create the system of
    // the other type.
    for (auto& o : player->objects())
        if (o->GetComponent<UIFollow3DGoSystem>()) ++systems;
    EXPECT_EQ(systems, 0);
}

// A UI element under a parent, following a target seen by a perspective scene camera, as an
// orthographic UI camera facing the canvas shows it.
TEST_F(FollowComponents, TheElementMovesOverItsTargetInItsParentsSpace) {
    Camera* scene = CameraAt("Scene", {0, 0, 0});
    Camera* ui = CameraAt("UI", {0, 0, -10});
    ui->orthographic = true;
    // Half the height of the view: the UI camera shows 5 units up and down and 5 × 16/9, about
    // 8.89, to each side.
    ui->orthographicSize = 5;
    GameObject* canvas = GameObject::Create("Canvas");
    // The canvas stands away from the origin so that a missing conversion into the parent's space
    // would show as an error of 100 in x and 50 in y.
    canvas->UseRectTransform()->SetPosition({100, 50, 3});
    GameObject* element = GameObject::Create("Label");
    element->UseRectTransform()->SetParent(canvas->transform(), false);
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({2, 1, 9});

    auto* follow = element->AddComponent<UIFollow3DGo>();
    follow->worldCamera = scene;
    follow->uiCamera = ui;
    // This offset is added to the target's world position before projecting: (2, 1, 9) + (0, 1, 1)
    // = (2, 2, 10). The other one, (3, 4), is added at the end to the element's local position.
    follow->targetTfOffset = {0, 1, 1};
    follow->offset = {3, 4};
    element->transform()->SetLocalPosition({7, 8, 9});
    Frame();
    EXPECT_EQ(element->transform()->localPosition(), Vector3(7, 8, 9)) << "no target: not moved";

    follow->targetTf = target->transform();
    // Moved in the frame's Update: the late pass sees the new place.
    struct Mover : engine::Component {
        engine::Ref<engine::Transform> t;
        void Update() override {
            if (t && once) t->SetPosition({2, 1, 9});
            once = false;
        }
        // Limits the move to one frame; otherwise the later step that puts the target behind the
        // camera would be undone by the next Update.
        bool once = true;
    };
    GameObject::Create("Mover")->AddComponent<Mover>()->t = target->transform();
    target->transform()->SetPosition({-50, -50, -50});
    Frame();
    const engine::Vector4 c = scene->WorldToClip({2, 2, 10});
    const float nx = c.x / c.w, ny = c.y / c.w;
    // The UI camera shows x in -5 × aspect..5 × aspect and y in -5..5.
    const Vector3 local = element->transform()->localPosition();
    // For example, nx = 0.5 is 4.444 units right of the centre in the world; less the canvas's 100
    // and plus the offset of 3, the local x is -92.556.
    EXPECT_NEAR(local.x, nx * 5 * 16.0f / 9.0f - 100 + 3, 1e-3f);
    EXPECT_NEAR(local.y, ny * 5 - 50 + 4, 1e-3f);
    EXPECT_EQ(local.z, 0);

    // Without a parent the identity places it in world space.
    element->transform()->SetParent(nullptr);
    Frame();
    // The same world point as before, now without subtracting the canvas position; the offset is
    // still added.
    EXPECT_NEAR(element->transform()->localPosition().x, nx * 5 * 16.0f / 9.0f + 3, 1e-3f);
    EXPECT_NEAR(element->transform()->localPosition().y, ny * 5 + 4, 1e-3f);

    // A target behind the scene camera is placed at its mirrored projection, not hidden.
    target->transform()->SetPosition({2, 1, -9});
    Frame();
    const engine::Vector4 back = scene->WorldToClip({2, 2, -8});
    ASSERT_LT(back.w, 0);
    EXPECT_NEAR(element->transform()->localPosition().x, back.x / back.w * 5 * 16.0f / 9.0f + 3, 1e-3f);
    EXPECT_NEAR(element->transform()->localPosition().y, back.y / back.w * 5 + 4, 1e-3f);

    // The target destroyed: the element keeps its place.
    const Vector3 kept = element->transform()->localPosition();
    // A destroyed target counts as no target, so the component stops moving the element instead of
    // failing or sending it to the origin.
    engine::Destroy(target);
    Frame();
    Frame();
    EXPECT_EQ(element->transform()->localPosition(), kept);
}

TEST_F(FollowComponents, SceneFieldsSetTheMarginsAndOffsets) {
    engine::ComponentFields fields;
    fields.Set("marginRate", std::vector<float>{0.1f, 0.2f});
    fields.Set("targetTfOffset", std::vector<float>{1, 2, 3});
    fields.Set("offset", std::vector<float>{4, 5});
    fields.Set("worldCamera",
               std::string("Main"));  // a text is no reference: the scene loader resolves those
    // Both types are created from the same set of fields, so each also receives names that belong
    // only to the other and must cope with them.
    auto* hide = engine::ComponentTypes::Create("HideOutsideView", *GameObject::Create("a"), fields);
    auto* follow = engine::ComponentTypes::Create("UIFollow3DGo", *GameObject::Create("b"), fields);
    EXPECT_EQ(static_cast<HideOutsideView*>(hide)->marginRate, Vector2(0.1f, 0.2f));
    EXPECT_EQ(static_cast<UIFollow3DGo*>(follow)->targetTfOffset, Vector3(1, 2, 3));
    EXPECT_EQ(static_cast<UIFollow3DGo*>(follow)->offset, Vector2(4, 5));
    EXPECT_FALSE(static_cast<HideOutsideView*>(hide)->worldCamera);
}

TEST_F(FollowComponents, ScriptsSetAndReadTheFollowFields) {
    CameraAt("Scene", {0, 0, 0});
    // ApplyChange(5, 6) writes the local position directly. These values also serve as a start
    // that the next frame has to replace.
    Run(R"lua(
        local canvas = GameObject.New("Canvas")
        local rtf = canvas:AddComponent("RectTransform")
        assert(rtf ~= nil and canvas:GetComponent("RectTransform") == rtf and canvas.transform == rtf)
        local label = GameObject.New("Label")
        label:AddComponent("RectTransform")
        local f = label:AddComponent("UIFollow3DGo")
        local target = GameObject.New("Target")
        target.transform.position = Vector3.New(0, 0, 10)
        f.rootCanvasRtf = rtf
        f.targetTf = target.transform
        f.targetTfOffset = Vector3.New(0, 0, 0)
        f.worldCamera = Camera.main
        f.uiCamera = Camera.main
        f.offset = Vector2.New(1, 2)
        assert(f.rootCanvasRtf == rtf and f.targetTf == target.transform and f.uiCamera == Camera.main)
        assert(f.offset.x == 1 and f.offset.y == 2 and f:NeedCalculation())
        f:ApplyChange(5, 6)
        assert(label.transform.localPosition.x == 5 and label.transform.localPosition.y == 6)
        follow = f
    )lua");
    Frame();
    // The target lies on the axis of the one camera used for both roles, so it projects to the
    // centre and lands at x = y = 0. The label has no parent, which leaves just the offset (1, 2).
    Run(R"lua(
        local p = follow.transform.localPosition
        assert(math.abs(p.x - 1) < 1e-4 and math.abs(p.y - 2) < 1e-4, p.x .. "," .. p.y)
        follow.targetTf = nil
        assert(not follow:NeedCalculation())
    )lua");
}

}  // namespace
}  // namespace render
