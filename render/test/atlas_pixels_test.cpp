// Atlas sprites drawn: a recorded frame with two quads that show two atlas sprites through the demo's
// unlit shader, replayed on OpenGL ES, has each source image's pixels where its quad lies. The image
// goes to test-output/render.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/graphics/gles/frame_translator.h"
#include "engine/graphics/gles/gles_device.h"
#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/rgba_image.h"
#include "engine/graphics/test/render_fixture.h"
#include "render/virtual_texture_manager.h"

namespace render::testing {
namespace {

using namespace engine;

// Looks below the directory named by the environment variable, or below the working directory when
// it is not set. A file that cannot be opened gives an empty string rather than an error here.
std::string DemoShaderSource(const std::string& file) {
    const char* source = std::getenv("VANDREL_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/examples/demo/shaders/" + file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A two-colour source: the first colour on the left (or bottom) half, the second on the other.
std::shared_ptr<Sprite> Halves(int size, TextureFormat format, bool vertical, Color32 a, Color32 b) {
    auto texture = std::make_shared<Texture2D>(size, size, format);
    std::vector<Color32> pixels;
    // Pixels are pushed row by row from y = 0, the bottom row. With size 8 and vertical set, rows
    // 0 to 3 get the first colour and rows 4 to 7 the second.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(((vertical ? y : x) < size / 2) ? a : b);
    texture->SetPixels32(pixels);
    return Sprite::Create(texture, Rect(0, 0, static_cast<float>(size), static_cast<float>(size)),
                          {0.5f, 0.5f});
}

class AtlasPixels : public rendertest::RenderTest {
  protected:
    static void SetUpTestSuite() {
        // One device for all tests of the suite, kept in a static member because each test has its
        // own fixture object.
        if (!device_) device_ = std::make_unique<gles::GlesDevice>();
    }
    void SetUp() override {
        RenderTest::SetUp();
        // A square screen makes the camera's view equally wide and high, which the probe positions
        // depend on.
        Screen::SetResolution(64, 64);
        replayer_ = std::make_unique<gles::GlesReplayer>(*device_);
        manager_ = GameObject::Create("GameManager")->AddComponent<VirtualTextureManager>();
    }
    void TearDown() override {
        // The manager is destroyed at once, while the player still exists, so that its atlas does
        // not reach the next test.
        if (manager_) player->DestroyNow(manager_.get());
        replayer_.reset();
        RenderTest::TearDown();
    }

    // A quad from (x0, y0) to (x1, y1) facing the camera, showing the atlas sprite's rectangle.
    void DrawSprite(const std::shared_ptr<Sprite>& sprite, float x0, float y0, float x1, float y1) {
        auto mesh = std::make_shared<Mesh>("Quad");
        // Corners run bottom left, top left, top right, bottom right, and the texture coordinates
        // follow the same order. Both triangles are clockwise as seen from the camera on the
        // negative z side.
        mesh->SetVertices({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}});
        mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        mesh->UploadMeshData(true);
        ShaderPass pass;
        pass.name = "Main";
        pass.program = DemoShaderSource("unlit.glsl");
        auto material = std::make_shared<Material>(Shader::Create("Vandrel/Unlit", {pass}), "AtlasSprite");
        const auto& atlas = sprite->texture();
        const Rect r = sprite->rect();
        // The width divides both axes below, so the atlas has to be square.
        const float size = static_cast<float>(atlas->width());
        material->SetTexture("_MainTex", atlas);
        // Scale first, then offset, both as fractions of the atlas. For a 16-pixel sprite at x = 1
        // in an atlas 256 wide, u would run from 1/256 to 17/256, leaving out the border around
        // the cell.
        material->SetVector("_MainTex_ST", {r.width / size, r.height / size, r.x / size, r.y / size});
        material->SetColor("_Color", Color(1, 1, 1, 1));
        auto* renderer = GameObject::Create("Sprite")->AddComponent<MeshRenderer>();
        renderer->SetMesh(mesh);
        renderer->SetSharedMaterial(material);
    }

    static inline std::unique_ptr<gles::GlesDevice> device_;
    std::unique_ptr<gles::GlesReplayer> replayer_;
    gles::FrameTranslator translator_;
    Ref<VirtualTextureManager> manager_;
};

TEST_F(AtlasPixels, TwoAtlasSpritesShowTheirSourcePixels) {
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, yellow{255, 255, 0, 255};
    // The two sources differ in size, format and direction of the split: the left and right halves
    // show a mirrored x, the bottom and top halves a flipped y, and the RGB24 source has to be
    // widened to the atlas's four channels.
    auto first = VirtualTextureManager::Insert(Halves(16, TextureFormat::RGBA32, false, red, green));
    auto second = VirtualTextureManager::Insert(Halves(8, TextureFormat::RGB24, true, blue, yellow));
    // ASSERT, since both pointers are followed right after.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->texture(), second->texture()) << "both from one atlas";

    Camera* camera = MakeCamera("Main Camera");
    camera->transform()->SetPosition({0, 0, -10});
    camera->orthographic = true;
    // Half the visible height, so the view spans -1 to 1 on both axes at 32 pixels per unit.
    camera->orthographicSize = 1;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color(0, 0, 0, 1);
    // Covers about columns 3 to 28 and rows 19 to 44, with the colours meeting at column 16. The
    // second quad starts near column 35, which leaves a black gap around column 32.
    DrawSprite(first, -0.9f, -0.4f, -0.1f, 0.4f);
    DrawSprite(second, 0.1f, -0.4f, 0.9f, 0.4f);

    // The frame begin uploads the atlas before the camera draws from it.
    Frame();
    // Both inserts came before the frame, and one upload carries them together.
    EXPECT_EQ(first->texture()->uploadCount(), 1);
    ASSERT_TRUE(RenderPipeline::lastFrame().issues.empty())
        << RenderPipeline::lastFrame().issues[0].Message();
    auto report = replayer_->Replay(
        translator_.Translate(RenderPipeline::lastFrame(), Screen::width(), Screen::height()));
    ASSERT_TRUE(report.errors.empty()) << report.errors[0];
    // One draw for each quad; the clear is not counted.
    EXPECT_EQ(report.draws, 2);
    const gles::RgbaImage image = replayer_->ReadBack(gles::TargetRef::Screen());
    const auto folder = std::filesystem::current_path() / "test-output" / "render";
    std::filesystem::create_directories(folder);
    gles::WritePng((folder / "atlas_sprites.png").string(), image);

    struct Probe {
        int x, y;
        Color32 want;
        const char* what;
    };
    // Pixel x = (world x + 1) * 32; rows from the top, row = (1 - world y) * 32.
    for (const Probe p :
         {Probe{8, 32, red, "left half of the first"}, Probe{24, 32, green, "right half of the first"},
          Probe{48, 44, blue, "bottom of the second"}, Probe{48, 20, yellow, "top of the second"},
          Probe{32, 32, {0, 0, 0, 255}, "the gap between them"},
          Probe{8, 4, {0, 0, 0, 255}, "above the first"}}) {
        // Probe (48, 44) is world x = 0.5 and y = -0.375, just above the quad's lower edge at
        // -0.4, and row 20 is just below its upper edge. So a copy shifted by a few pixels, or a
        // border of the wrong colour, can show there. The colours are all 0 or 255 per channel,
        // hence the exact comparison.
        const std::uint8_t* got = image.at(p.x, p.y);
        EXPECT_EQ(got[0], p.want.r) << p.what;
        EXPECT_EQ(got[1], p.want.g) << p.what;
        EXPECT_EQ(got[2], p.want.b) << p.what;
    }
}

}  // namespace
}  // namespace render::testing
