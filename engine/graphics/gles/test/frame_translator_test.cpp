// Frames the pipeline recorded, replayed: cameras, renderers and their materials as the render layer
// records them reach the expected pixels, into the screen and into a render texture under both clip
// conventions.
#include "engine/graphics/gles/frame_translator.h"

#include <cmath>

#include "engine/graphics/command_buffer.h"
#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/test/gles_fixture.h"
#include "engine/graphics/gles/test/golden.h"
#include "engine/graphics/gles/test/replay_scene.h"
#include "engine/graphics/render_pass.h"
#include "engine/graphics/renderer_feature.h"
#include "engine/graphics/scriptable_renderer.h"
#include "engine/graphics/test/render_fixture.h"

namespace engine::gles {
namespace {

// Runs the player for a frame and replays what the pipeline recorded. The GL device is shared by
// the suite, while each test gets its own replayer and translator, so uploads and held resources
// are counted from zero.
class RecordedFrame : public rendertest::RenderTest {
  protected:
    static void SetUpTestSuite() {
        // Nothing in this class resets the device, so a repeated run of the suite finds it and
        // keeps it. If creating it throws, the pointer stays null, which SetUp checks before it is
        // dereferenced.
        if (device_) return;
        try {
            device_ = std::make_unique<GlesDevice>();
        } catch (const GlesError& e) {
            FAIL() << e.what();
        }
    }
    void SetUp() override {
        ASSERT_TRUE(device_) << "no GL device";
        RenderTest::SetUp();
        // The pixel positions in the tests are worked out for this size; tests that need another
        // set it themselves.
        Screen::SetResolution(64, 64);
        replayer_ = std::make_unique<GlesReplayer>(*device_);
    }
    void TearDown() override {
        // The replayer goes first, while the state of the base fixture and the shared device still
        // stand.
        replayer_.reset();
        RenderTest::TearDown();
    }
    // One frame of the player, replayed.
    ReplayReport RenderFrame(bool upperLeft = false) {
        // The frame has to run before lastFrame() is read. The caller must have set the clip
        // convention that upperLeft names, since the recorded projections depend on it.
        Frame();
        return replayer_->Replay(
            translator_.Translate(RenderPipeline::lastFrame(), Screen::width(), Screen::height(), upperLeft));
    }
    static std::shared_ptr<Material> Solid(const std::string& name, Color colour) {
        ShaderPass pass;
        pass.name = "Main";
        pass.program = testing::kSolidShader;
        auto material = std::make_shared<Material>(Shader::Create("Solid", {pass}), name);
        material->SetColor("_Color", colour);
        return material;
    }

    static inline std::unique_ptr<GlesDevice> device_;
    std::unique_ptr<GlesReplayer> replayer_;
    FrameTranslator translator_;
};

// Joins the errors a line apiece; no errors give an empty string, which the churn test uses as its
// condition to go on.
std::string Errors(const ReplayReport& report) {
    std::string all;
    for (const auto& e : report.errors) all += e + "\n";
    return all;
}

// A unit cube 5 units ahead of a camera with a 60-degree field of view: its near face, 4.5 units away,
// spans +-0.5 / (4.5 tan 30) = +-0.192 of the view, pixels 26 to 37 of 64.
TEST_F(RecordedFrame, RenderersOfACameraLandOnTheExpectedPixels) {
    Camera* camera = MakeCamera("Main Camera");
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 1);
    MakeRenderer("Red", {0, 0, 5}, Solid("Red", Color(1, 0, 0, 1)));
    MakeRenderer("Behind", {0, 0, -5}, Solid("Green", Color(0, 1, 0, 1)));
    auto report = RenderFrame();
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    EXPECT_EQ(report.draws, 1) << "the cube behind the camera is culled";
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    // The near face reaches 0.192 * 32 = 6.16 pixels from the centre, from 25.84 to 38.16. Pixels
    // 26 and 37 have their centres inside; 25 and 38 have theirs, at 25.5 and 38.5, just outside
    // and stay black.
    EXPECT_EQ(image.at(26, 26)[0], 255);
    EXPECT_EQ(image.at(37, 37)[0], 255);
    EXPECT_EQ(image.at(25, 32)[0], 0);
    EXPECT_EQ(image.at(38, 32)[0], 0);
    EXPECT_EQ(image.at(32, 25)[0], 0);
    EXPECT_TRUE(testing::MatchesGolden(image, "recorded_cube"));
}

// A camera that renders into a texture: recorded for GL's convention and for the upper-left one
// (projection flipped), the texture's pixels are the same.
TEST_F(RecordedFrame, ACameraIntoATextureGivesTheSamePixelsUnderBothConventions) {
    auto target =
        std::make_shared<RenderTexture>(RenderTextureDescriptor(32, 32, RenderTextureFormat::ARGB32, 24));
    Camera* camera = MakeCamera("Into Texture");
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 1);
    camera->SetTargetTexture(target);
    // The two cubes lie on one diagonal, in different colours, so an image upside down would put
    // both in the wrong quarters.
    MakeRenderer("Up Right", {0.6f, 0.6f, 4}, Solid("Red", Color(1, 0, 0, 1)));
    MakeRenderer("Down Left", {-0.6f, -0.6f, 3}, Solid("Green", Color(0, 1, 0, 1)));
    // Recorded frames name a render texture by its instance id, so the test can build the same
    // reference to read it back.
    TargetRef texture = TargetRef::OfRenderTexture(target->instanceId(), DescriptorOf(target->descriptor()));

    auto gl = RenderFrame(false);
    ASSERT_TRUE(gl.errors.empty()) << Errors(gl);
    // Read before the second frame, which draws into the same texture.
    RgbaImage glImage = replayer_->ReadBack(texture);
    GraphicsDevice::SetClipConvention(ClipConvention::ZeroToOneTopFirst());
    auto upper = RenderFrame(true);
    ASSERT_TRUE(upper.errors.empty()) << Errors(upper);
    RgbaImage upperImage = replayer_->ReadBack(texture);
    // The convention is static state shared with the other tests, so it is put back.
    GraphicsDevice::SetClipConvention(ClipConvention::GL());
    replayer_->Replay({});

    EXPECT_TRUE(testing::ImagesMatch(glImage, upperImage, "recorded_conventions", 1));
    EXPECT_EQ(glImage.at(22, 9)[0], 255) << "red up and to the right";
    EXPECT_EQ(glImage.at(9, 22)[1], 255) << "green down and to the left";
}

// A pass that records through a command buffer as the render features do: a pooled target drawn into
// with a view/projection override and an instanced draw whose quads carry per-instance values, then
// blitted through a material pass to the camera's target and released.
class InstancedPass : public ScriptableRenderPass {
  public:
    InstancedPass() : ScriptableRenderPass("Instanced") {}
    // Records the whole sequence into one pooled command buffer: claim the target, clear it, draw
    // 16 cells, blit them inverted to the camera's target, release. The buffer must be executed
    // before it goes back to the pool.
    void Execute(ScriptableRenderContext& context, RenderingData& data) override {
        const int target = PropertyToID("_InstancedRT");
        CommandBuffer* cmd = CommandBufferPool::Get("instanced");
        cmd->GetTemporaryRT(target, 32, 32, 0, FilterMode::Point, RenderTextureFormat::ARGB32);
        cmd->SetRenderTarget(target);
        cmd->ClearRenderTargetAll(Color(0, 0, 1, 1));
        // The view covers 4x4 units on a 32x32 target, so a unit quad fills 8x8 pixels. The
        // projection is converted on every run because it depends on the clip convention, which
        // the test changes between frames.
        cmd->SetViewProjectionMatrices(
            Matrix4x4(testing::ViewOf({0, 0, -5})),
            GraphicsDevice::GPUProjectionMatrix(Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10), true));
        std::vector<Matrix4x4> matrices;
        std::vector<float> visibility;
        // Matrix and visibility share the index i: cell 6 lies in column 2, row 1 from the bottom,
        // with 6 / 15 = 0.4.
        for (int i = 0; i < 16; ++i) {
            matrices.push_back(
                Matrix4x4::Translate({static_cast<float>(i % 4), static_cast<float>(i / 4), 0}));
            visibility.push_back(static_cast<float>(i) / 15.0f);
        }
        MaterialPropertyBlock block;
        block.SetFloatArray("_Visibility", visibility);
        cmd->DrawMeshInstanced(quad, 0, cells, 0, matrices, 16, &block);
        cmd->Blit(target, BuiltinRenderTextureType::CameraTarget, invert, 0);
        cmd->ReleaseTemporaryRT(target);
        // The override would otherwise stay in force for whatever is drawn after this pass.
        cmd->SetViewProjectionMatrices(data.cameraData.GetViewMatrix(),
                                       data.cameraData.GetGPUProjectionMatrix());
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    std::shared_ptr<Mesh> quad;
    std::shared_ptr<Material> cells;
    std::shared_ptr<Material> invert;
};

// Holds its pass by value and hands the renderer a plain pointer to it, so the feature must live
// as long as the renderer may run the pass.
class InstancedFeature : public ScriptableRendererFeature {
  public:
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
        renderer.EnqueuePass(&pass);
    }
    InstancedPass pass;
};

TEST_F(RecordedFrame, CommandBufferRecordsReplayThroughAPooledTarget) {
    auto renderer = std::make_unique<ScriptableRenderer>();
    // The reference stays good after the renderer is moved into the pipeline: the move passes on
    // ownership of the pointer and leaves the objects where they are.
    auto& feature =
        static_cast<InstancedFeature&>(renderer->AddFeature(std::make_unique<InstancedFeature>()));
    RenderPipeline::SetRenderer(std::move(renderer));
    auto quad = std::make_shared<Mesh>("Quad");
    quad->SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    quad->SetTriangles({0, 1, 2, 0, 2, 3});
    quad->UploadMeshData(false);
    ShaderPass cellPass;
    cellPass.name = "Cells";
    cellPass.program = testing::kVisibilityShader;
    feature.pass.quad = quad;
    feature.pass.cells =
        std::make_shared<Material>(Shader::Create("Cells", {cellPass}, RenderQueue::kGeometry, true));
    feature.pass.cells->SetEnableInstancing(true);
    feature.pass.cells->SetColor("_Color", Color(1, 1, 1, 1));
    ShaderPass invertPass;
    invertPass.name = "Invert";
    invertPass.program = testing::kInvertShader;
    feature.pass.invert = std::make_shared<Material>(Shader::Create("Invert", {invertPass}));
    MakeCamera("Main Camera");
    // The same size as the pooled target, so the final blit maps pixel to pixel and the cells stay
    // 8 pixels wide.
    Screen::SetResolution(32, 32);

    for (bool upperLeft : {false, true}) {
        SCOPED_TRACE(upperLeft ? "upper-left" : "GL");
        GraphicsDevice::SetClipConvention(upperLeft ? ClipConvention::ZeroToOneTopFirst()
                                                    : ClipConvention::GL());
        auto report = RenderFrame(upperLeft);
        ASSERT_TRUE(report.errors.empty()) << Errors(report);
        // The 16 instances count as one draw, and the scene has no renderers that would add more.
        EXPECT_EQ(report.draws, 1);
        EXPECT_EQ(report.blits, 1);
        RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
        for (int i = 0; i < 16; ++i) {
            // The centre of the cell, with y turned over because image rows count from the top.
            // Cell 6 gives x = 2 * 8 + 4 = 20 and y = 31 - (8 + 4) = 19, and its grey of 102 is
            // inverted to 153.
            int x = (i % 4) * 8 + 4, y = 31 - ((i / 4) * 8 + 4);
            int inverted = 255 - static_cast<int>(std::lround(255.0f * static_cast<float>(i) / 15.0f));
            EXPECT_NEAR(image.at(x, y)[0], inverted, 2) << "cell " << i;
            // Blue is needed as well as red: where cell 0 was not drawn, the blue clear colour
            // would invert to red 255 and blue 0, and the red check alone would still pass.
            EXPECT_NEAR(image.at(x, y)[2], inverted, 2) << "cell " << i;
        }
    }
    GraphicsDevice::SetClipConvention(ClipConvention::GL());
    replayer_->Replay({});
}

// Pass -1 of a blit or an instanced draw is every pass of the material, in order.
TEST(FrameTranslator, PassMinusOneIsEveryPassInOrder) {
    ShaderPass a, b;
    a.name = "A";
    b.name = "B";
    // Just the second pass is additive, so the blend modes show that a command took the state of
    // its pass along with the index.
    b.state.blend = BlendMode::Additive;
    auto material =
        std::make_shared<Material>(Shader::Create("Two Passes", {a, b}, RenderQueue::kGeometry, true));
    auto mesh = std::make_shared<MeshData>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->subMeshes = {{0, 1, 2}};
    auto matrices = std::make_shared<std::vector<Matrix4x4>>(3, Matrix4x4::identity());
    // The recorded kind of target; unqualified, TargetRef here means the replayer's own type.
    engine::TargetRef screen;
    screen.kind = engine::TargetRef::Kind::Screen;
    FrameRecord record;
    record.cameras.push_back(
        {"Camera",
         {record::Blit{screen, screen, material, nullptr, -1, nullptr},
          record::Blit{screen, screen, material, nullptr, 1, nullptr},
          record::DrawInstanced{"Tri", mesh, 0, material, nullptr, -1, 3, matrices, nullptr, nullptr}}});
    FrameTranslator translator;
    // Translating needs no GL device, so this test runs without the fixture and looks at the
    // commands themselves.
    ReplayFrame frame = translator.Translate(record, 8, 8);
    std::vector<int> passes;
    std::vector<DrawState::Blend> blends;
    for (const auto& c : frame.commands) {
        if (auto* blit = std::get_if<replay::Blit>(&c)) {
            passes.push_back(blit->material->pass);
            blends.push_back(blit->material->state.blend);
        } else if (auto* draw = std::get_if<replay::Draw>(&c)) {
            passes.push_back(draw->material.pass);
            blends.push_back(draw->material.state.blend);
            // Each pass has to draw all three instances.
            EXPECT_EQ(draw->objectToWorld.size(), 3u);
        }
    }
    // The blit with pass -1 gives 0 and 1, the blit that names pass 1 gives 1, and the instanced
    // draw with pass -1 gives 0 and 1.
    EXPECT_EQ(passes, (std::vector<int>{0, 1, 1, 0, 1}));
    EXPECT_EQ(blends, (std::vector<DrawState::Blend>{DrawState::Blend::Opaque, DrawState::Blend::Additive,
                                                     DrawState::Blend::Additive, DrawState::Blend::Opaque,
                                                     DrawState::Blend::Additive}));
}

// Passes of one camera may hold one temporary id at once, each on a slot of its own: a sampled id
// bound to its slot keeps that slot, an unbound one means the newest claim, and a release gives back
// only its own claim.
TEST(FrameTranslator, ATemporaryHeldTwiceSamplesTheClaimItNames) {
    const int id = PropertyToID("_shared");
    auto temporary = [&](int slot) {
        engine::TargetRef ref;
        ref.kind = engine::TargetRef::Kind::Temporary;
        ref.id = slot;
        ref.width = ref.height = 8;
        return ref;
    };
    // Properties that sample the shared id; a slot of -1 leaves the identifier unbound.
    auto sampling = [&](int slot) {
        RenderTargetIdentifier sampled(id);
        sampled.slot = slot;
        return std::make_shared<const PropertyMap>(PropertyMap{{id, sampled}});
    };
    ShaderPass pass;
    pass.name = "Main";
    auto material = std::make_shared<Material>(Shader::Create("Sampler", {pass}));
    engine::TargetRef screen;
    screen.kind = engine::TargetRef::Kind::Screen;
    auto blit = [&](int slot) { return record::Blit{screen, screen, material, sampling(slot), 0, nullptr}; };
    FrameRecord record;
    // Slots 3 and 5 are claimed in turn. blit(3) samples 3 and the unbound blit the newest claim,
    // 5. After 5 is released, the unbound blit falls back to 3, and so does blit(5), whose slot is
    // gone. Once 3 is released too, nothing is left to sample.
    record.cameras.push_back({"Camera",
                              {record::ClaimTarget{id, temporary(3)}, record::ClaimTarget{id, temporary(5)},
                               blit(3), blit(-1), record::ReleaseTarget{id, temporary(5)}, blit(-1), blit(5),
                               record::ReleaseTarget{id, temporary(3)}, blit(-1)}});
    FrameTranslator translator;
    ReplayFrame frame = translator.Translate(record, 8, 8);
    std::vector<int> sampled;  // the slot each blit samples; -1 for none (white)
    for (const auto& c : frame.commands) {
        if (auto* b = std::get_if<replay::Blit>(&c)) {
            // The sampled id is the material's single property, so it is found at index 0.
            const auto& ref = std::get<TargetRef>(b->material->properties.at(0).value);
            sampled.push_back(ref.kind == TargetRef::Kind::Temporary ? ref.id : -1);
        }
    }
    EXPECT_EQ(sampled, (std::vector<int>{3, 5, 3, 3, -1}));
}

// Gives one renderer a different mesh in each of six frames. Each mesh is uploaded once, and the
// replayer may hold on to no more than kMeshFrames of them, so the early ones must have been
// dropped.
TEST_F(RecordedFrame, MeshSnapshotsNoFrameDrawsAreLetGo) {
    MakeCamera("Main Camera");
    MeshRenderer* r = MakeRenderer("Changing", {0, 0, 5}, Solid("Red", Color(1, 0, 0, 1)));
    for (int i = 0; i < 6; ++i) {
        r->SetMesh(Cube(0.5f + 0.01f * static_cast<float>(i)));  // a new mesh every frame
        auto report = RenderFrame();
        ASSERT_TRUE(report.errors.empty()) << Errors(report);
    }
    EXPECT_LE(replayer_->meshesHeld(), static_cast<size_t>(GlesReplayer::kMeshFrames));
    EXPECT_EQ(replayer_->meshUploads(), 6);
}

// Content that makes a texture and a render texture every frame and destroys the last frame's (or
// only drops it): what the backend and the translator hold is the same after 2,000 frames, and a
// texture that lives on is uploaded once although only every other frame draws it.
TEST_F(RecordedFrame, TexturesMadeAndDestroyedEveryFrameAreLetGo) {
    Screen::SetResolution(16, 16);
    constexpr int kEmptyLayer = 7;
    // The main camera skips layer 7 and the second camera sees nothing but it. As no object is put
    // on that layer, the render texture is cleared without any draw.
    MakeCamera("Main Camera")->cullingMask = ~(1u << kEmptyLayer);
    Camera* intoTexture = MakeCamera("Into Texture", -1);
    intoTexture->cullingMask = 1u << kEmptyLayer;  // only clears it
    intoTexture->clearFlags = CameraClearFlags::SolidColor;
    intoTexture->backgroundColor = Color(1, 1, 1, 1);
    ShaderPass pass;
    pass.name = "Masked";
    pass.program = testing::kMaskedShader;
    auto churned = std::make_shared<Material>(Shader::Create("Masked", {pass}), "Churned");
    churned->SetColor("_Color", Color(1, 0, 0, 1));
    MakeRenderer("Churned", {-0.6f, 0, 5}, churned);
    auto lasting = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false, false, "Lasting");
    lasting->Apply();
    // Shares the shader with the churned material but keeps one texture throughout, to show that
    // letting go of the others does not touch it.
    auto kept = std::make_shared<Material>(churned->shader(), "Kept");
    kept->SetTexture("_MaskTex", lasting);
    MeshRenderer* keptRenderer = MakeRenderer("Kept", {0.6f, 0, 5}, kept);

    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<RenderTexture> target;
    auto churn = [&](int frame) {
        // The new objects replace the old ones everywhere before those are destroyed. The old
        // pointers live until the lambda returns, after the frame has been rendered, so
        // undestroyed ones are dropped only then.
        auto previousTexture = std::exchange(texture, std::make_shared<Texture2D>(128, 128));
        auto previousTarget =
            std::exchange(target, std::make_shared<RenderTexture>(RenderTextureDescriptor(128, 128)));
        texture->Apply();
        churned->SetTexture("_MainTex", texture);
        churned->SetTexture("_MaskTex", target);
        intoTexture->SetTargetTexture(target);
        keptRenderer->gameObject()->SetActive(frame % 2 == 0);
        // Frame 0 has nothing to destroy. Later frames take both ways out: 1 and 2 call Destroy, 3
        // just drops its pointers, and so on.
        if (previousTexture && frame % 3 != 0) {
            previousTexture->Destroy();
            previousTarget->Destroy();
        }
        return RenderFrame();
    };
    auto first = churn(0);
    ASSERT_TRUE(first.errors.empty()) << Errors(first);
    // The level that must hold from here on, taken after a frame that draws both renderers: the
    // churned and the lasting texture, and one render texture. Frame 2000 is even as well, so the
    // final counts compare like with like.
    const size_t textures = replayer_->texturesHeld(), targets = replayer_->renderTexturesHeld(),
                 copies = translator_.resources().texturesHeld();
    const int uploads = replayer_->textureUploads();
    EXPECT_EQ(textures, 2u);
    EXPECT_EQ(targets, 1u);
    EXPECT_EQ(copies, 2u);
    std::string errors;
    int released = 0;  // the target the last frame destroyed
    for (int frame = 1; frame <= 2000 && errors.empty(); ++frame) {
        // Taken before churn replaces the target. The last value is the target of frame 1999,
        // which frame 2000 destroys explicitly, as 2000 % 3 is 2.
        released = target->instanceId();
        errors = Errors(churn(frame));
    }
    EXPECT_EQ(errors, "");
    EXPECT_EQ(replayer_->texturesHeld(), textures);
    EXPECT_EQ(replayer_->renderTexturesHeld(), targets);
    EXPECT_EQ(translator_.resources().texturesHeld(), copies);
    // If the lasting texture were let go in the odd frames that do not draw it, the 1,000 even
    // frames would upload it again and the count would be 3,000.
    EXPECT_EQ(replayer_->textureUploads() - uploads, 2000)
        << "one for each new texture, none for the lasting one";
    // The descriptor is borrowed from the living target, which has the same size; the id alone
    // names the destroyed one.
    EXPECT_THROW(
        replayer_->ReadBack(TargetRef::OfRenderTexture(released, DescriptorOf(target->descriptor()))),
        GlesError);
}

}  // namespace
}  // namespace engine::gles
