// The blurs, outlines and path lines replayed on OpenGL ES with the demo's shaders: a Kawase blur of a
// one-pixel impulse against a CPU model of the same filter, the bokeh blur keeping the image's total
// brightness, and outline and path quads landing on their cells. Images go to test-output/render.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "render/features/bokeh_blur.h"
#include "render/features/kawase_blur.h"
#include "render/features/outline_render.h"
#include "render/features/path_line_render.h"
#include "render/features/test/replay_fixture.h"

namespace render::testing {
namespace {

// At its event: first paints a texture over the camera target (when given), then copies each source
// into its render texture.
class PaintAndCapturePass : public ScriptableRenderPass {
  public:
    PaintAndCapturePass(std::string name, RenderPassEvent event) : ScriptableRenderPass(std::move(name)) {
        renderPassEvent = event;
    }
    // Records into one command buffer and submits it at the end. The paint comes first so that a
    // capture of the camera target sees the painted image. source() is called here and not at
    // set-up, because the ids and global textures it names can change during a frame.
    void Execute(ScriptableRenderContext& context, RenderingData&) override {
        CommandBuffer cmd(passName());
        if (paint) cmd.Blit(paint, BuiltinRenderTextureType::CameraTarget);
        for (const auto& [source, texture] : captures) cmd.Blit(source(), texture);
        context.ExecuteCommandBuffer(cmd);
    }
    std::shared_ptr<Texture2D> paint;
    std::vector<std::pair<std::function<RenderTargetIdentifier()>, std::shared_ptr<RenderTexture>>> captures;
};

// Hands the renderer bare pointers and owns nothing, so the passes must outlive the renderer's use
// of them; in BlurPixels they are members of the fixture.
class PassFeature : public ScriptableRendererFeature {
  public:
    explicit PassFeature(std::vector<ScriptableRenderPass*> passes) : passes_(std::move(passes)) {}
    void Create() override {}
    void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
        for (auto* p : passes_) renderer.EnqueuePass(p);
    }

  private:
    std::vector<ScriptableRenderPass*> passes_;
};

// 8-bit RGBA pixels, rows in the order the replay reads them back.
struct Image {
    int width = 0, height = 0;
    std::vector<float> px;  // 0..255
    // Coordinates past the border are clamped, which gives Bilinear its clamped edges; c is not
    // checked. Pixels lie row by row, four values each: in a 48-wide image, channel 0 of (2, 1) is
    // at (48 + 2) * 4 = 200.
    float at(int x, int y, int c) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return px[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    }
    static Image Of(const gles::RgbaImage& im) {
        Image out{im.width, im.height, {}};
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x)
                for (int c = 0; c < 4; ++c) out.px.push_back(im.at(x, y)[c]);
        return out;
    }
};

// Bilinear filtering with clamped edges at texture coordinates (u, v).
float Bilinear(const Image& im, float u, float v, int c) {
    // Texel centres lie at half steps. In a 48-wide image u = 10.5 / 48 gives tx = 10 and fx = 0,
    // which is exactly texel 10.
    const float tx = u * static_cast<float>(im.width) - 0.5f, ty = v * static_cast<float>(im.height) - 0.5f;
    // Floor and not a cast, since positions near the first edge go negative: -0.5 must give texel
    // -1 with a weight of 0.5, where truncation would give texel 0 and a weight of -0.5.
    const float x0 = std::floor(tx), y0 = std::floor(ty);
    const float fx = tx - x0, fy = ty - y0;
    const int x = static_cast<int>(x0), y = static_cast<int>(y0);
    return (im.at(x, y, c) * (1 - fx) + im.at(x + 1, y, c) * fx) * (1 - fy) +
           (im.at(x, y + 1, c) * (1 - fx) + im.at(x + 1, y + 1, c) * fx) * fy;
}

// One step of the filter that kawase_blur.glsl is: the mean of four taps `offset` source texels away on
// both diagonals, stored as 8 bits.
Image KawaseStep(const Image& src, int width, int height, float offset) {
    // The output may differ in size from the source; the offset is in source texels either way. At
    // equal sizes an offset of 1.5 puts a tap midway between four texels, so a lone 255 adds 255 /
    // 4 / 4 = 15.94 to a pixel whose tap touches it, stored as 16.
    Image out{width, height, std::vector<float>(static_cast<std::size_t>(width) * height * 4)};
    const float du = offset / static_cast<float>(src.width), dv = offset / static_cast<float>(src.height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            for (int c = 0; c < 4; ++c) {
                const float sum = Bilinear(src, u - du, v - dv, c) + Bilinear(src, u + du, v - dv, c) +
                                  Bilinear(src, u - du, v + dv, c) + Bilinear(src, u + du, v + dv, c);
                // Rounded at every step and not once at the end, because each target in the real
                // chain holds 8 bits and its rounding feeds the next step.
                out.px[(static_cast<std::size_t>(y) * width + x) * 4 + c] = std::round(sum * 0.25f);
            }
        }
    return out;
}

// The chain the feature records, on the CPU.
Image KawaseModel(const Image& source, int passes, int downsample, bool copyToFramebuffer) {
    // Integer division with a floor of 1, as the feature sizes its targets. There are no other
    // guards: passes and downsample must be at least 1 here.
    const int w = std::max(1, source.width / downsample), h = std::max(1, source.height / downsample);
    Image t1 = KawaseStep(source, w, h, 1.5f);
    // One image is enough where the feature alternates two, as KawaseStep returns a new one. Four
    // passes use 1.5 above, then 1.5 and 2.5 in this loop, then 3.5 below; with one or two passes
    // the loop is skipped.
    for (int i = 1; i <= passes - 2; ++i) t1 = KawaseStep(t1, w, h, static_cast<float>(i) + 0.5f);
    const float last = static_cast<float>(passes) - 0.5f;
    return copyToFramebuffer ? KawaseStep(t1, source.width, source.height, last) : KawaseStep(t1, w, h, last);
}

// A test puts the features between two helper passes: before paints a known picture and can
// capture the blur's input, after captures the result. RenderAndReplay produces the images, and
// Read fetches the captures for comparison.
class BlurPixels : public replay::ReplayTest {
  protected:
    void SetUp() override {
        ReplayTest::SetUp();
        ClearSwitches();
    }
    void TearDown() override {
        ClearSwitches();
        ReplayTest::TearDown();
    }
    // The switches and registered cells are static, so a test would otherwise inherit what the one
    // before it left. This runs both before and after each test.
    static void ClearSwitches() {
        KawaseBlur::SetEnabled(std::make_shared<StringSet>());
        OutlineRender::_cells().Clear();
        OutlineRender::SetVisible(false);
        PathLineRender::UnregisterAllCell();
        PathLineRender::UnregisterCell();
    }
    // The entries' features, with `before` at the frame's start and `after` at its end.
    void Use(std::vector<RendererFeatureData> entries) {
        // The helper feature is added after the tested entries, so those keep their indices for
        // FeatureAt. The events of its passes, not its place in the list, put them at the two ends
        // of the frame.
        UseFeatures(std::move(entries));
        RenderPipeline::renderer().AddFeature(
            std::make_unique<PassFeature>(std::vector<ScriptableRenderPass*>{&before, &after}));
    }
    static std::shared_ptr<RenderTexture> TargetOf(int w, int h, const char* name) {
        return std::make_shared<RenderTexture>(RenderTextureDescriptor(w, h), name);
    }
    gles::RgbaImage Read(const std::shared_ptr<RenderTexture>& t) {
        return replayer_->ReadBack(
            gles::TargetRef::OfRenderTexture(t->instanceId(), gles::DescriptorOf(t->descriptor())));
    }
    // Opaque black with the listed pixels set (x, y from the bottom row).
    static std::shared_ptr<Texture2D> Picture(int w, int h,
                                              const std::vector<std::tuple<int, int, Color32>>& pixels) {
        auto t = std::make_shared<Texture2D>(w, h, TextureFormat::RGBA32, false, false, "Picture");
        std::vector<Color32> colours(static_cast<std::size_t>(w) * h, Color32{0, 0, 0, 255});
        for (const auto& [x, y, c] : pixels) colours[static_cast<std::size_t>(y) * w + x] = c;
        t->SetPixels32(colours);
        // Point filtering, with pictures as large as the screen, keeps a single lit pixel a single
        // pixel when it is painted.
        t->SetFilterMode(FilterMode::Point);
        t->Apply();
        return t;
    }

    PaintAndCapturePass before{"Paint", RenderPassEvent::BeforeRendering};
    PaintAndCapturePass after{"Capture", RenderPassEvent::AfterRendering};
};

TEST_F(BlurPixels, AKawaseBlurOfAnImpulseMatchesTheFilterComputedOnTheCpu) {
    constexpr int W = 48, H = 36;
    Screen::SetResolution(W, H);
    MakeCamera("Main Camera");
    auto blur = std::make_shared<Material>(replay::DemoShader("kawase_blur", "Vandrel/KawaseBlur"), "Kawase");
    struct Case {
        int passes, downsample;
        bool copy;
    };
    // The cases mix odd and even pass counts, full and halved targets, and both endings, so that
    // the id exchange, the divided size and the copy back are all exercised.
    const Case cases[] = {{1, 1, true},  {2, 1, false}, {3, 1, true}, {4, 1, true},
                          {5, 1, false}, {2, 2, false}, {3, 2, true}};
    KawaseBlur::Enabled().Add("k");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.passes << " passes / " << c.downsample << ", copy " << c.copy);
        Use({Entry("KawaseBlur",
                   {{"blurPasses", c.passes},
                    {"downsample", c.downsample},
                    {"copyToFramebuffer", c.copy},
                    {"blurName", "k"}},
                   {{"blurMaterial", blur}})});
        KawaseBlur* feature = FeatureAt<KawaseBlur>(0);
        // The lit pixel is at (21, 20), off centre on both axes, so a mirrored result would land
        // elsewhere, at x = 26 or y = 15. Its colour channels differ, so a swap of them shows too.
        before.paint = Picture(W, H, {{W / 2 - 3, H / 2 + 2, Color32{255, 160, 40, 255}}});
        auto input = TargetOf(W, H, "input");
        // The CPU model starts from this capture and not from the picture, so any change made by
        // painting affects both sides alike.
        before.captures = {
            {[] { return RenderTargetIdentifier(BuiltinRenderTextureType::CameraTarget); }, input}};
        // Matches the size of what is captured, 24 x 18 for a halved target, so that copying it
        // out does not resample it.
        const int ow = c.copy ? W : W / c.downsample, oh = c.copy ? H : H / c.downsample;
        auto output = TargetOf(ow, oh, "output");
        // Evaluated when the capture pass runs. By then tmpId2 names the target the chain wrote
        // last, whatever the number of exchanges. The lambda refers to this iteration's case, so
        // it must not run in a later one.
        after.captures = {{[&, feature]() -> RenderTargetIdentifier {
                               if (c.copy) return BuiltinRenderTextureType::CameraTarget;
                               return feature->pass()->tmpId2;
                           },
                           output}};
        RenderAndReplay();
        const gles::RgbaImage in = Read(input), out = Read(output);
        if (c.passes == 3 && c.downsample == 1) Save(out, "kawase_impulse");
        const Image model = KawaseModel(Image::Of(in), c.passes, c.downsample, c.copy);
        ASSERT_EQ(model.width, out.width);
        ASSERT_EQ(model.height, out.height);
        int worst = 0, lit = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    const int got = out.at(x, y)[ch], want = static_cast<int>(model.at(x, y, ch));
                    worst = std::max(worst, std::abs(got - want));
                    lit += ch == 0 && got > 0;
                }
        EXPECT_LE(worst, 1);
        // Two black images would pass the check above; this one demands that the red channel be
        // lit in more than four pixels.
        EXPECT_GT(lit, 4) << "the impulse is spread";
    }
}

TEST_F(BlurPixels, KawaseBlursThatRunTogetherEachShowTheirOwnBlurUnderTheirOwnName) {
    constexpr int W = 48, H = 36;
    Screen::SetResolution(W, H);
    MakeCamera("Main Camera");
    auto blur = std::make_shared<Material>(replay::DemoShader("kawase_blur", "Vandrel/KawaseBlur"), "Kawase");
    KawaseBlur::Enabled().Add("ui");
    struct Case {
        const char* second;
        int passes, downsample;  // of the second; the first blurs once at full size
    };
    for (const Case& c : {Case{"KawaseBlur", 4, 2}, Case{"KawaseBlurWithMask", 3, 1}}) {
        SCOPED_TRACE(c.second);
        Use({Entry("KawaseBlur", {{"blurName", "ui"}, {"targetName", "_blurA"}}, {{"blurMaterial", blur}}),
             Entry(c.second,
                   {{"blurName", "ui"},
                    {"targetName", "_blurB"},
                    {"blurPasses", c.passes},
                    {"downsample", c.downsample}},
                   {{"blurMaterial", blur}})});
        before.paint = Picture(W, H, {{W / 2 - 3, H / 2 + 2, Color32{255, 160, 40, 255}}});
        auto input = TargetOf(W, H, "input");
        before.captures = {
            {[] { return RenderTargetIdentifier(BuiltinRenderTextureType::CameraTarget); }, input}};
        auto published = [](const char* name) {
            // Returns a function and not the texture, so the global is looked up when the capture
            // pass runs, after both chains have set it. The name is captured by value, as the
            // parameter is gone by then.
            return [name] { return Shader::GetGlobalTexture(PropertyToID(name)); };
        };
        auto a = TargetOf(W, H, "a"), b = TargetOf(W / c.downsample, H / c.downsample, "b");
        after.captures = {{published("_blurA"), a}, {published("_blurB"), b}};
        // The captures are overwritten in each frame, so what is compared below is the third one,
        // after ids and pooled targets had the chance to be reused.
        for (int frame = 0; frame < 3; ++frame) {
            RenderAndReplay();
            EXPECT_TRUE(Messages(LogType::Error).empty());
        }
        const Image in = Image::Of(Read(input));
        const std::pair<gles::RgbaImage, Image> results[] = {
            {Read(a), KawaseModel(in, 1, 1, false)},
            {Read(b), KawaseModel(in, c.passes, c.downsample, false)},
        };
        for (const auto& [got, want] : results) {
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            int worst = 0;
            for (int y = 0; y < got.height; ++y)
                for (int x = 0; x < got.width; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        worst =
                            std::max(worst, std::abs(got.at(x, y)[ch] - static_cast<int>(want.at(x, y, ch))));
            EXPECT_LE(worst, 1);
        }
    }
}

TEST_F(BlurPixels, TheBokehBlurKeepsTheImagesTotalBrightness) {
    constexpr int W = 160, H = 96;
    Screen::SetResolution(W, H);
    MakeCamera("Main Camera");
    auto blur = std::make_shared<Material>(replay::DemoShader("bokeh_blur", "Vandrel/BokehBlur"), "Bokeh");
    Use({Entry("BokehBlur", nlohmann::json::object(), {{"blurMaterial", blur}})});
    // A 24 x 24 square in the middle, x from 68 to 91 and y from 36 to 59. The spot checks at the
    // end are placed against these edges.
    std::vector<std::tuple<int, int, Color32>> square;
    for (int y = H / 2 - 12; y < H / 2 + 12; ++y)
        for (int x = W / 2 - 12; x < W / 2 + 12; ++x) square.emplace_back(x, y, Color32{200, 150, 100, 255});
    before.paint = Picture(W, H, square);
    auto input = TargetOf(W, H, "input"), output = TargetOf(W, H, "output");
    before.captures = {
        {[] { return RenderTargetIdentifier(BuiltinRenderTextureType::CameraTarget); }, input}};
    after.captures = {
        {[] { return RenderTargetIdentifier(BuiltinRenderTextureType::CameraTarget); }, output}};
    RenderAndReplay();
    const gles::RgbaImage in = Read(input), out = Read(output);
    Save(out, "bokeh_square");
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        double before = 0, after = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) before += in.at(x, y)[ch], after += out.at(x, y)[ch];
        EXPECT_GT(before, 0);
        // The blur may move light but not add or lose it; 2 percent is left for rounding and
        // filtering.
        EXPECT_NEAR(after / before, 1.0, 0.02);
    }
    // Blurred: light spills past the square's edge, and its middle keeps most of its brightness.
    EXPECT_GT(out.at(W / 2 + 15, H / 2)[0], 10);
    // x = 69 is the second column inside the left edge, where the input is 200, so it must have
    // lost some light to the outside.
    EXPECT_LT(out.at(W / 2 - 11, H / 2)[0], 190);
    EXPECT_GT(out.at(W / 2, H / 2)[0], 120);
}

TEST_F(BlurPixels, OutlinesAndPathLinesLandOnTheirCells) {
    Screen::SetResolution(160, 90);
    Camera* camera = CameraAt({0, 30, 0}, {0, 0, 0.001f});
    auto unlit = replay::DemoShader("unlit", "Vandrel/Unlit");
    auto colour = [&](const char* name, Color c) {
        auto m = std::make_shared<Material>(unlit, name);
        m->SetEnableInstancing(true);
        m->SetColor("_Color", c);
        return m;
    };
    Use({Entry("OutlineRender", {{"outlineMeshMultiplier", 1.0}},
               {{"outlineMaterial", colour("Red", Color(1, 0, 0, 1))}}),
         Entry("PathLineRender", {{"pathLinMeshMultiplier", 0.8}, {"clickPosMeshMultiplier", 1.0}},
               {{"pathLineMaterial", colour("Green", Color(0, 1, 0, 1))},
                {"clickPosMaterial", colour("Blue", Color(0, 0, 1, 1))}})});
    before.paint = Picture(160, 90, {});
    auto screen = TargetOf(160, 90, "screen");
    after.captures = {
        {[] { return RenderTargetIdentifier(BuiltinRenderTextureType::CameraTarget); }, screen}};
    const Vector3 outlined[] = {{-12, 0, 4}, {10, 0, -5}};
    for (const Vector3& p : outlined) OutlineRender::RegisterCell(CellAt(p, 0));
    OutlineRender::SetVisible(true);
    const Vector3 path[] = {{-4, 0, 6}, {5, 0, 6}};
    for (const Vector3& p : path) {
        auto cell = std::make_shared<PathGridCell>();
        cell->CreateWithLocalEulerAngle(p, 0, 45);
        PathLineRender::RegisterCell(cell);
    }
    PathLineRender::RegisterPosCell(CellAt({0, 0, -8}, 0));
    PathLineRender::RegisterPosCell(CellAt({-12, 0, -8}, 0));
    RenderAndReplay();
    const gles::RgbaImage image = Read(screen);
    Save(image, "outlines_and_path");
    // Read right to left: world to camera, then the device's projection. Sample uses it to find
    // the pixel a world point falls on.
    const Matrix4x4 vp = camera->deviceProjectionMatrix() * camera->worldToCameraMatrix();
    auto at = [&](Vector3 p) {
        const std::uint8_t* px = Sample(image, vp, p);
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    using RGB = std::array<int, 3>;
    for (const Vector3& p : outlined) EXPECT_EQ(at(p), (RGB{255, 0, 0})) << p.x;
    for (const Vector3& p : path) EXPECT_EQ(at(p), (RGB{0, 255, 0})) << p.x;
    EXPECT_EQ(at({0, 0, -8}), (RGB{0, 0, 255})) << "the first click position";
    EXPECT_EQ(at({-12, 0, -8}), (RGB{0, 0, 0})) << "only the first is marked";
    EXPECT_EQ(at({0, 0, 0}), (RGB{0, 0, 0})) << "between the cells";
}

TEST_F(BlurPixels, TheBorderCoversTheGroundSquareAroundTheOrigin) {
    Screen::SetResolution(160, 90);
    Camera* camera = CameraAt({0, 30, 0}, {0, 0, 0.001f});
    auto map = std::make_shared<Material>(replay::DemoShader("unlit", "Vandrel/Unlit"), "Map");
    map->SetColor("_Color", Color(0, 1, 0, 1));
    Use({Entry("OutBorder", {{"BorderSize", 6}}, {{"mapMaterial", map}})});
    before.paint = Picture(160, 90, {});
    RenderAndReplay();
    const gles::RgbaImage image = Screenshot();
    Save(image, "border");
    const Matrix4x4 vp = camera->deviceProjectionMatrix() * camera->worldToCameraMatrix();
    // These points lie half a unit inside the edge at 6. The corner ones are about 7.8 from the
    // origin, so a disc of radius 6 would miss them and only a square passes.
    for (Vector3 p :
         {Vector3{0, 0, 0}, Vector3{5.5f, 0, 5.5f}, Vector3{-5.5f, 0, -5.5f}, Vector3{5.5f, 0, -5.5f}})
        EXPECT_EQ(Sample(image, vp, p)[1], 255) << p.x << "," << p.z;
    // The first two points lie half a unit past an edge, so a border that is slightly too large
    // fails as well.
    for (Vector3 p : {Vector3{6.5f, 0, 0}, Vector3{0, 0, -6.5f}, Vector3{-12, 0, 5}})
        EXPECT_EQ(Sample(image, vp, p)[1], 0) << p.x << "," << p.z;
}

}  // namespace
}  // namespace render::testing
