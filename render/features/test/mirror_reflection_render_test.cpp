// The mirror feature in the pipeline: its matrix and clip plane, the class-wide switch, the half-size
// target with its stencil, the order of its recorded work (profiling scope, reflected view with the
// oblique projection, inverted culling, the stencil draw, the reflection draw under the stencil rule,
// the camera's own view back) and its golden frame record.
#include "render/features/mirror_reflection_render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/graphics_device.h"
#include "render/features/test/feature_fixture.h"

namespace render::testing {
namespace {

// These are layer indexes, not masks. UseMirror shifts them into the bits 1 << 4 = 16 and 1 << 5 =
// 32, so the stencil draw and the reflection draw pick out separate renderers.
constexpr int kMirrorLayer = 4;
constexpr int kReflectionLayer = 5;

// Holds what the mirror tests share. The switch is static and outlives a test, so both SetUp and
// TearDown put it off, and a test that needs the pass to run turns it on just before its frame.
class MirrorTest : public FeatureTest {
  protected:
    void SetUp() override {
        FeatureTest::SetUp();
        MirrorReflectionRender::Enabled = false;
        // The shader tag PlanarReflectionStencil is what the first renderer list asks for, so a
        // renderer must have this material as well as the mirror layer to be drawn there. The
        // plain material has no such tag and is drawn by the list that starts with Unlit.
        stencilMaterial =
            MakeMaterial("Mirror", MakeShader("Vandrel/MirrorStencil", {"PlanarReflectionStencil"}));
        plainMaterial = MakeMaterial("Plain", MakeShader("Plain"));
    }
    void TearDown() override {
        MirrorReflectionRender::Enabled = false;
        FeatureTest::TearDown();
    }
    // Takes the settings by value and fills in both layer masks. emplace inserts a key just when
    // it is absent, so a mask given by the caller wins over the default here.
    void UseMirror(nlohmann::json settings = nlohmann::json::object()) {
        settings.emplace("mirrorlayerMask", 1 << kMirrorLayer);
        settings.emplace("reflectionlayerMask", 1 << kReflectionLayer);
        UseFeatures({Entry("MirrorReflectionRender", settings)});
    }
    // Reaches into the feature at index 0, so UseMirror must have run first; without an installed
    // feature there would be nothing to dereference.
    static MirrorReflectionRender::CustomRenderPass& Pass() {
        return *FeatureAt<MirrorReflectionRender>(0)->pass();
    }
    std::shared_ptr<Material> stencilMaterial;
    std::shared_ptr<Material> plainMaterial;
};

// Calls the pass's matrix and plane methods directly, with no frame drawn and the switch still
// off. The later tests use the same methods to work out what a frame should record, so their
// numbers are pinned here.
TEST_F(MirrorTest, MirrorMatrixAndClipPlane) {
    Camera* camera = CameraAt({3, 6, -9}, {0, 0, 1});
    CameraData cameraData;
    cameraData.camera = camera;
    const Matrix4x4 view = camera->worldToCameraMatrix();
    struct Case {
        const char* name;
        Vector3 normal, point;
        float offset;
        Vector3 clipPoint;  // a world point the clip plane passes through
    };
    // Normalised because the checks below step along the normal in world units. Its z of about
    // −0.22 also lets the −0.1 shift show: the plane moves by −0.1 · −0.22 = 0.022 along the
    // normal. In the default case z is 0, so the shift slides the plane within itself and has no
    // effect.
    const Vector3 tilted = Vector3(1, 2, -0.5f).normalized();
    const Case cases[] = {
        {"default", {0, 1, 0}, {0, 0, 0}, 0, {4, 0, -7}},
        // The shift of −0.1 along the world's z moves a plane facing z off the plane itself.
        {"z normal", {0, 0, 1}, {0, 0, 0}, 0, {2, 3, -0.1f}},
        {"tilted with offset", tilted, {1, -1, 2}, 0.5f, Vector3(1, -1, 1.9f) + tilted * 0.5f},
    };
    UseMirror();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& pass = Pass();
        pass.normal = c.normal;
        pass.position = c.point;
        pass.offset = c.offset;
        const Matrix4x4 m = pass.GetMirrorMatrix();
        // Points of the plane n·x = n·p + o stay, a point off it goes to the other side, twice is no change.
        const Vector3 onPlane = c.point + c.normal * c.offset;
        // The cross product with a vector parallel to none of the case normals gives a direction
        // lying in the plane. For (0, 1, 0) it is (0.7, 0, −0.3) before normalising. A new case
        // whose normal is parallel to (0.3, 0.5, 0.7) would give a zero vector here.
        const Vector3 along = Vector3::Cross(c.normal, Vector3(0.3f, 0.5f, 0.7f)).normalized();
        for (Vector3 p : {onPlane, onPlane + along * 2.0f}) {
            EXPECT_NEAR((m.MultiplyPoint3x4(p) - p).magnitude(), 0, 1e-5f);
        }
        // Steps sideways and then 1.5 off the plane, and expects the sideways part kept and the
        // 1.5 negated. With the default plane, (0.92, 1.5, −0.39) goes to (0.92, −1.5, −0.39). The
        // matrix mirrors about the plane without the −0.1 shift, which belongs to the clip plane
        // alone.
        const Vector3 off = onPlane + along + c.normal * 1.5f;
        EXPECT_NEAR((m.MultiplyPoint3x4(off) - (onPlane + along - c.normal * 1.5f)).magnitude(), 0, 1e-5f);
        const Matrix4x4 twice = m * m;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) EXPECT_NEAR(twice(r, col), r == col ? 1 : 0, 1e-5f);

        // The clip plane, in the camera's view: through the shifted point, facing the normal turned into
        // the view, unit length.
        const Vector4 plane = pass.GetMirrorPlane(cameraData);
        const Vector3 planeNormal = plane.xyz();
        EXPECT_NEAR(planeNormal.magnitude(), 1, 1e-5f);
        const Vector3 viewNormal = view.MultiplyVector(c.normal).normalized();
        EXPECT_NEAR((planeNormal - viewNormal).magnitude(), 0, 1e-5f);
        // Signed distance of a world point from the clip plane, measured in view space. It is a
        // true length because the plane normal was just checked to be of unit length, so the
        // tolerances below are in world units.
        const auto distance = [&](Vector3 world) {
            return Vector3::Dot(planeNormal, view.MultiplyPoint3x4(world)) + plane.w;
        };
        EXPECT_NEAR(distance(c.clipPoint), 0, 1e-4f);
        EXPECT_NEAR(distance(c.clipPoint + c.normal), 1, 1e-4f) << "the normal's side is positive";
        // The reflected view draws with the plane turned round.
        const Vector4 clip = pass.ReflectedClipPlane(cameraData);
        // All four components change sign and then w gains 0.01. A point at distance d from the
        // mirror plane gets the value 0.01 − d, so a point exactly on the plane gets 0.01 instead
        // of falling on the boundary.
        EXPECT_EQ(clip, Vector4(-plane.x, -plane.y, -plane.z, -plane.w + 0.01f));
    }
    // The default plane: the reflection y → −y.
    auto& pass = Pass();
    // The loop left the tilted case in the pass, so all three fields are set again.
    pass.normal = {0, 1, 0};
    pass.position = {0, 0, 0};
    pass.offset = 0;
    EXPECT_EQ(pass.GetMirrorMatrix(), Matrix4x4::Scale({1, -1, 1}));
    // A zero normal: the identity and no plane.
    pass.normal = {0, 0, 0};
    // The position and offset are deliberately not zero: the result must depend on the zero normal
    // alone, with no translation left in the matrix.
    pass.position = {1, 2, 3};
    pass.offset = 2;
    EXPECT_EQ(pass.GetMirrorMatrix(), Matrix4x4::identity());
    EXPECT_EQ(pass.GetMirrorPlane(cameraData), Vector4(0, 0, 0, 0));
    // The zero plane is passed on untouched. Negating it and adding the 0.01 would give (0, 0, 0,
    // 0.01), which could no longer be recognised as no plane.
    EXPECT_EQ(pass.ReflectedClipPlane(cameraData), Vector4(0, 0, 0, 0));
}

TEST_F(MirrorTest, OffByDefaultNothingIsClaimedSetOrDrawn) {
    CameraAt({0, 5, -8}, {0, 0, 0});
    UseMirror();
    // Both layers get a renderer, so if the pass ran despite the switch there would be something
    // for it to draw.
    MakeRenderer("Mirror", {0, 0, 0}, stencilMaterial, kMirrorLayer);
    MakeRenderer("Box", {0, 1, 0}, plainMaterial, kReflectionLayer);
    Frame();
    EXPECT_TRUE(PassRecords("MirrorStencil").empty());
    // Looks through all the records of the camera, since a global set outside the pass would be
    // missed by PassRecords.
    for (const auto& r : RenderPipeline::lastFrame().cameras.at(0).records) {
        if (auto* g = std::get_if<record::SetGlobal>(&r)) {
            EXPECT_NE(g->nameId, PropertyToID("_mirrorReflectionTexture"));
        }
    }
    // The size of the pool is checked, not the number in use: no target was ever made, not merely
    // handed back.
    EXPECT_EQ(RenderPipeline::targetPool().size(), 0);
}

TEST_F(MirrorTest, RecordsTheReflectedViewBothDrawsAndTheRestoreInOrder) {
    // Odd sizes show how the halving rounds: 1001 / 2 = 500 and 601 / 2 = 300, both downwards.
    Screen::SetResolution(1001, 601);
    Camera* camera = CameraAt({1, 5, -8}, {0, 0, 0});
    // With the normal pointing up, the mirror plane lies at y = 0.5 + 0.25 = 0.75, so a pass that
    // ignored either setting would produce another view matrix.
    UseMirror({{"planePos", {0, 0.5, 0}}, {"offset", 0.25}});
    MakeRenderer("Mirror", {0, 0, 0}, stencilMaterial, kMirrorLayer);
    MakeRenderer("Box", {0, 1, 0}, plainMaterial, kReflectionLayer);
    MakeRenderer("Box on no layer of the mirror", {1, 1, 0}, plainMaterial, 0);
    MirrorReflectionRender::Enabled = true;
    Frame();
    ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty())
        << RenderPipeline::lastFrame().issues[0].Message();
    const auto records = PassRecords("MirrorStencil");
    ASSERT_FALSE(records.empty());
    // 250 is the numeric value of RenderPassEvent::BeforeRenderingOpaques.
    EXPECT_EQ(std::get<record::BeginPass>(records[0]).event, 250);

    const auto claims = Of<record::ClaimTarget>(records);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]->target.name, "_mirrorReflectionRenderTarget");
    EXPECT_EQ(claims[0]->target.width, 500);
    EXPECT_EQ(claims[0]->target.height, 300);
    EXPECT_EQ(claims[0]->target.depthBits, 24);
    EXPECT_EQ(claims[0]->target.stencilBits, 8);
    EXPECT_EQ(claims[0]->target.filter, FilterMode::Bilinear);
    EXPECT_EQ(claims[0]->target.format, RenderTextureFormat::ARGB32) << "the default colour format";
    const auto* texture = Global(records, "_mirrorReflectionTexture");
    ASSERT_TRUE(texture);
    // The global refers to the target by name id, so it has to be the same name that was claimed.
    EXPECT_EQ(std::get<RenderTargetIdentifier>(*texture).nameId,
              PropertyToID("_mirrorReflectionRenderTarget"));
    const auto clears = Of<record::Clear>(records);
    ASSERT_EQ(clears.size(), 1u);
    // The stencil has to be cleared with the rest: a value left in the target from earlier use
    // could pass the stencil test and let the reflection show outside the mirror.
    EXPECT_TRUE(clears[0]->color && clears[0]->depth && clears[0]->stencil);
    EXPECT_EQ(clears[0]->value, Color(0, 0, 0, 1));

    // The work of Execute, in order.
    std::vector<std::string> order;
    // Reduces the records to short labels, so that one comparison checks the whole sequence. Kinds
    // not listed here, such as the claim and the clear, are left out and checked separately above.
    for (const Record& r : records) {
        if (std::holds_alternative<record::BeginSample>(r)) order.push_back("begin sample");
        if (std::holds_alternative<record::SetViewProjection>(r)) order.push_back("view");
        if (auto* i = std::get_if<record::InvertCulling>(&r))
            order.push_back(i->invert ? "invert" : "normal");
        if (auto* d = std::get_if<record::DrawRenderers>(&r)) order.push_back("list " + d->tags.at(0));
        if (auto* d = std::get_if<record::Draw>(&r)) order.push_back("draw " + d->renderer);
        if (std::holds_alternative<record::EndSample>(r)) order.push_back("end sample");
    }
    // The mirror is drawn first because the Box draw tests the stencil it marks. Culling is
    // inverted because a reflection reverses the winding of triangles. View and culling are both
    // put back before the scope ends, so that passes after this one draw normally.
    EXPECT_EQ(order, (std::vector<std::string>{"begin sample", "view", "invert",
                                               "list PlanarReflectionStencil", "draw Mirror", "list Unlit",
                                               "draw Box", "view", "normal", "end sample"}));
    EXPECT_EQ(Of<record::BeginSample>(records)[0]->name, "MirrorStencil");
    EXPECT_EQ(Of<record::EndSample>(records)[0]->name, "MirrorStencil");

    auto& pass = Pass();
    CameraData cameraData;
    cameraData.camera = camera;
    const auto views = Of<record::SetViewProjection>(records);
    ASSERT_EQ(views.size(), 2u);
    // The mirror matrix stands on the right, so a world point is reflected first and then taken
    // into the camera's view.
    EXPECT_EQ(views[0]->view, camera->worldToCameraMatrix() * pass.GetMirrorMatrix());
    // The near plane is bent on the camera's plain projection, and the result is converted for the
    // device afterwards. The flag false says that the projection is not flipped for a texture.
    const Matrix4x4 oblique =
        Matrix4x4::ObliqueNearPlane(camera->projectionMatrix(), pass.ReflectedClipPlane(cameraData));
    EXPECT_EQ(views[0]->projection, GraphicsDevice::GPUProjectionMatrix(oblique, false));
    EXPECT_NE(views[0]->projection, camera->deviceProjectionMatrix());
    EXPECT_EQ(views[1]->view, camera->worldToCameraMatrix());
    EXPECT_EQ(views[1]->projection, camera->deviceProjectionMatrix());

    const auto lists = Of<record::DrawRenderers>(records);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]->tags, std::vector<std::string>{"PlanarReflectionStencil"});
    EXPECT_EQ(lists[0]->layerMask, 1u << kMirrorLayer);
    // The mirror's own draw overrides no state, so what it writes to the stencil comes from its
    // shader.
    EXPECT_EQ(lists[0]->stateOverride.mask, RenderStateBlock::kNothing);
    EXPECT_EQ(lists[1]->tags, (std::vector<std::string>{"Unlit", "Forward", "ForwardOnly"}));
    EXPECT_EQ(lists[1]->layerMask, 1u << kReflectionLayer);
    for (const auto* list : lists) {
        EXPECT_EQ(list->queueMin, 0);
        EXPECT_EQ(list->queueMax, 2500);
        EXPECT_EQ(list->renderingLayerMask, 0xFFFFFFFFu);
        EXPECT_FALSE(list->excludeMotionVectorObjects);
        EXPECT_EQ(list->sorting, "CommonOpaque");
    }
    // The stencil rule: reference 8, read mask 8, write mask 255, equal on both faces, keep everywhere.
    const RenderStateBlock& rule = lists[1]->stateOverride;
    EXPECT_EQ(rule.mask, RenderStateBlock::kStencil);
    EXPECT_EQ(rule.stencilReference, 8);
    // Reference and stencil value are both masked with 8 before they are compared, so only that
    // bit counts: a stored 8 or 12 passes, a stored 4 does not. Keep for every outcome leaves the
    // mark as it was for the objects that follow.
    EXPECT_EQ(rule.stencilState, StencilState::Both(CompareFunction::Equal, StencilOp::Keep, StencilOp::Keep,
                                                    StencilOp::Keep, 8, 255));
    EXPECT_TRUE(rule.stencilState.enabled);
    const auto draws = Of<record::Draw>(records);
    ASSERT_EQ(draws.size(), 2u);
    // The rule must reach the Box draw itself, not just the list that produced it.
    EXPECT_EQ(draws[1]->stateOverride, rule);
    EXPECT_EQ(RenderPipeline::targetPool().inUseCount(), 0);
    EXPECT_TRUE(MatchesGoldenRecord("mirror"));
}

TEST_F(MirrorTest, AZeroNormalDrawsWithThePlainProjectionAndTinyCamerasGetOnePixel) {
    // Half of 1 is 0 in integer division, so the size has to be raised to 1 for the target to be
    // valid.
    Screen::SetResolution(1, 1);
    Camera* camera = CameraAt({0, 5, -8}, {0, 0, 0});
    UseMirror({{"planeNormal", {0, 0, 0}}, {"planePos", {1, 2, 3}}, {"offset", 1}});
    MirrorReflectionRender::Enabled = true;
    Frame();
    const auto records = PassRecords("MirrorStencil");
    const auto claims = Of<record::ClaimTarget>(records);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0]->target.width, 1);
    EXPECT_EQ(claims[0]->target.height, 1);
    const auto views = Of<record::SetViewProjection>(records);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->view, camera->worldToCameraMatrix());
    // A zero plane gives no near plane to bend to, and computing an oblique projection from it
    // would divide by zero. The camera's own projection is used instead, and the loop below
    // confirms that no infinity or NaN got in.
    EXPECT_EQ(views[0]->projection, camera->deviceProjectionMatrix());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(views[0]->projection(r, c)));
}

TEST_F(MirrorTest, ACameraIntoAFlippedTextureGetsTheFlippedObliqueProjection) {
    GraphicsDevice::SetClipConvention(ClipConvention::ZeroToOneTopFirst());
    Camera* camera = CameraAt({0, 5, -8}, {0, 0, 0});
    camera->SetTargetTexture(
        std::make_shared<RenderTexture>(RenderTextureDescriptor(64, 32, RenderTextureFormat::ARGB32, 24)));
    // A precondition of the test: without a flipped camera the flag true below would not be what
    // is being tested.
    ASSERT_TRUE(camera->projectionFlipped());
    UseMirror();
    MirrorReflectionRender::Enabled = true;
    Frame();
    CameraData cameraData;
    cameraData.camera = camera;
    const Matrix4x4 oblique =
        Matrix4x4::ObliqueNearPlane(camera->projectionMatrix(), Pass().ReflectedClipPlane(cameraData));
    const auto records = PassRecords("MirrorStencil");
    const auto views = Of<record::SetViewProjection>(records);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0]->projection, GraphicsDevice::GPUProjectionMatrix(oblique, true));
    EXPECT_EQ(views[1]->projection, camera->deviceProjectionMatrix());
    const auto claims = Of<record::ClaimTarget>(records);
    ASSERT_EQ(claims.size(), 1u);
    // Half of the camera's 64 × 32 texture, so the size follows the camera's target and not the
    // screen.
    EXPECT_EQ(claims[0]->target.width, 32);
    EXPECT_EQ(claims[0]->target.height, 16);
}

TEST_F(MirrorTest, SettingsComeFromTheRendererDataAndReachThePassThroughCreate) {
    UseMirror({{"planeNormal", {0, 0, 2}}, {"planePos", {1, 2, 3}}, {"offset", 0.5}});
    auto* feature = FeatureAt<MirrorReflectionRender>(0);
    ASSERT_TRUE(feature);
    EXPECT_EQ(feature->pass()->normal, Vector3(0, 0, 2)) << "not normalised";
    EXPECT_EQ(feature->pass()->position, Vector3(1, 2, 3));
    EXPECT_EQ(feature->pass()->offset, 0.5f);
    EXPECT_EQ(feature->pass()->renderPassEvent, RenderPassEvent::BeforeRenderingOpaques);
    // The two masks go to separate filters, one for each renderer list.
    EXPECT_EQ(feature->pass()->m_MirrorFilteringSettings.layerMask, 1u << kMirrorLayer);
    EXPECT_EQ(feature->pass()->m_ReflectionFilteringSettings.layerMask, 1u << kReflectionLayer);
    // A change of the settings waits for the next Create.
    feature->settings.offset = 3;
    EXPECT_EQ(feature->pass()->offset, 0.5f);
    // Create copies the settings into the pass. The pass is fetched through the feature again
    // afterwards, so the check does not rely on Create keeping the same object.
    feature->Create();
    EXPECT_EQ(feature->pass()->offset, 3.0f);

    // A vector with two components, a negative mask and a string for a number. Each entry holds
    // just the bad key, so the error can have no other cause.
    for (nlohmann::json bad : {nlohmann::json{{"planeNormal", {0, 1}}},
                               nlohmann::json{{"mirrorlayerMask", -1}}, nlohmann::json{{"offset", "far"}}}) {
        SCOPED_TRACE(bad.dump());
        // Emptied for each case, so that the count of one error below is not a running total.
        logs.clear();
        UseFeatures({Entry("MirrorReflectionRender", bad)});
        EXPECT_TRUE(RenderPipeline::renderer().rendererFeatures().empty());
        EXPECT_EQ(Messages(LogType::Error).size(), 1u);
    }
}

}  // namespace
}  // namespace render::testing
