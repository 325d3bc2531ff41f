// Frames the pipeline recorded, replayed: cameras, renderers and their materials as the render layer
// records them reach the expected pixels, into the screen and into a render texture under both clip
// conventions.
#include "engine/graphics/gles/frame_translator.h"

#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/test/gles_fixture.h"
#include "engine/graphics/gles/test/golden.h"
#include "engine/graphics/gles/test/replay_scene.h"
#include "engine/graphics/test/render_fixture.h"

namespace engine::gles {
namespace {

class RecordedFrame : public rendertest::RenderTest {
  protected:
    static void SetUpTestSuite() {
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
        Screen::SetResolution(64, 64);
        replayer_ = std::make_unique<GlesReplayer>(*device_);
    }
    void TearDown() override {
        replayer_.reset();
        RenderTest::TearDown();
    }
    // One frame of the player, replayed.
    ReplayReport RenderFrame(bool upperLeft = false) {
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
    MakeRenderer("Up Right", {0.6f, 0.6f, 4}, Solid("Red", Color(1, 0, 0, 1)));
    MakeRenderer("Down Left", {-0.6f, -0.6f, 3}, Solid("Green", Color(0, 1, 0, 1)));
    TargetRef texture = TargetRef::OfRenderTexture(target->instanceId(), DescriptorOf(target->descriptor()));

    auto gl = RenderFrame(false);
    ASSERT_TRUE(gl.errors.empty()) << Errors(gl);
    RgbaImage glImage = replayer_->ReadBack(texture);
    GraphicsDevice::SetClipConvention(ClipConvention::ZeroToOneTopFirst());
    auto upper = RenderFrame(true);
    ASSERT_TRUE(upper.errors.empty()) << Errors(upper);
    RgbaImage upperImage = replayer_->ReadBack(texture);
    GraphicsDevice::SetClipConvention(ClipConvention::GL());
    replayer_->Replay({});

    EXPECT_TRUE(testing::ImagesMatch(glImage, upperImage, "recorded_conventions", 1));
    EXPECT_EQ(glImage.at(22, 9)[0], 255) << "red up and to the right";
    EXPECT_EQ(glImage.at(9, 22)[1], 255) << "green down and to the left";
}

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

}  // namespace
}  // namespace engine::gles
