/*
 * Replays short command lists and checks the report's counts and errors as well as the pixels that
 * ReadBack returns. Scenes are built from the helpers in replay_scene.h, Run packs them into a
 * frame, and ExpectPixel and the golden images judge the result. Each test has its own replayer,
 * so upload and pool counters start anew, while the device is shared. Many scenes use an
 * orthographic view of 0..4 on 64 x 64 pixels: one world unit is 16 pixels, and since image rows
 * count from the top, the unit square at the origin covers columns 0..15 of rows 48..63.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/test/gles_fixture.h"
#include "engine/graphics/gles/test/golden.h"
#include "engine/graphics/gles/test/replay_scene.h"

namespace engine::gles {
namespace {

using namespace testing;
using replay::Blit;
using replay::Clear;
using replay::Draw;
using replay::GetTemporary;
using replay::ReleaseTemporary;
using replay::SetGlobal;
using replay::SetInvertCulling;
using replay::SetTarget;
using replay::SetViewProjection;

// Colours are in the 0..1 range that the shaders and clears take; ExpectPixel scales them to
// bytes.
constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kGreen{0, 1, 0, 1};
constexpr glm::vec4 kBlue{0, 0, 1, 1};
constexpr glm::vec4 kBlack{0, 0, 0, 1};

// Gives each test a fresh replayer on the shared device, with helpers to replay a frame and to
// check single pixels.
class ReplayTest : public GlesTest {
  protected:
    void SetUp() override {
        GlesTest::SetUp();
        replayer_ = std::make_unique<GlesReplayer>(device());
    }
    // Wraps the commands in one frame and replays it. Errors are returned in the report for the
    // test to check, and the targets can be read back afterwards. What the replayer has cached
    // stays between calls, which the pool and upload tests rely on.
    ReplayReport Run(std::vector<ReplayCommand> commands, int width = 64, int height = 64,
                     bool upperLeft = false) {
        ReplayFrame frame;
        frame.screenWidth = width;
        frame.screenHeight = height;
        frame.upperLeftClip = upperLeft;
        frame.commands = std::move(commands);
        return replayer_->Replay(frame);
    }
    // Takes x from the left and y from the top. The tolerance of 2 absorbs rounding: 0.5 expects
    // 127.5, so bytes 126 to 129 pass.
    static void ExpectPixel(const RgbaImage& image, int x, int y, glm::vec4 expected, const char* where) {
        const std::uint8_t* p = image.at(x, y);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p[c], expected[c] * 255, 2) << where << " (" << x << ", " << y << ") channel " << c;
    }
    std::unique_ptr<GlesReplayer> replayer_;
};

// Joins the errors one per line, so that a failed assertion shows all of them.
std::string Errors(const ReplayReport& report) {
    std::string all;
    for (const auto& e : report.errors) all += e + "\n";
    return all;
}

// A camera 5 units in front of the quad (at z = -5, looking along +z) with a 90-degree field of view:
// the unit quad covers x and y from 0 to 1/5 in normalised device coordinates.
TEST_F(ReplayTest, QuadSeenByACameraAtAKnownPoseLandsOnTheExpectedPixels) {
    auto shader = MakeShader(1, "Solid", kSolidShader);
    glm::mat4 projection = Matrix4x4::Perspective(90, 1, 0.3f, 100).glm();
    auto report = Run({SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlack},
                       SetViewProjection{ViewOf({0, 0, -5}), projection},
                       DrawOf(UnitQuad(), shader, kRed, {At(0, 0, 0)})});
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    EXPECT_EQ(report.draws, 1);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    // NDC 0..0.2 is 32..38.4 across: the pixels whose centres lie inside are 32..37; the image's rows
    // count from the top: 26..31.
    ExpectPixel(image, 32, 31, kRed, "lower-left corner");
    // The checks come in pairs on either side of each edge, so a shift by a single pixel in any
    // direction fails. GL row 37 is image row 63 - 37 = 26.
    ExpectPixel(image, 37, 26, kRed, "upper-right corner");
    ExpectPixel(image, 31, 31, kBlack, "left of it");
    ExpectPixel(image, 38, 26, kBlack, "right of it");
    ExpectPixel(image, 32, 32, kBlack, "below it");
    ExpectPixel(image, 37, 25, kBlack, "above it");
    EXPECT_TRUE(MatchesGolden(image, "solid_quad"));
}

// The same scene rendered into a texture, recorded for GL's convention and for the upper-left one
// (whose projection is flipped for texture targets), reads back the same, and both blit upright.
TEST_F(ReplayTest, BothClipConventionsGiveTheSamePixelsAfterTheTextureFlip) {
    ASSERT_TRUE(device().caps().clipControl) << "this test needs GL_EXT_clip_control";
    auto shader = MakeShader(1, "Solid", kSolidShader);
    auto quad = UnitQuad();
    Matrix4x4 projection = Matrix4x4::Perspective(60, 1, 0.3f, 100);
    // Both runs draw into the same render texture, id 7, as large as the screen, so that the blit
    // copies pixel for pixel.
    TargetRef texture = TargetRef::OfRenderTexture(7, {32, 32, "ARGB32", 24, false, false});
    // Builds the same frame for either convention; only the projections differ. The flag tells
    // DeviceProjection whether the target is a texture, so the texture and the screen each get
    // their own matrix.
    auto scene = [&](bool upperLeft) {
        ClipConvention convention = upperLeft ? ClipConvention::ZeroToOneTopFirst() : ClipConvention::GL();
        glm::mat4 p = Matrix4x4::DeviceProjection(projection, true, convention).glm();
        glm::mat4 screenP = Matrix4x4::DeviceProjection(projection, false, convention).glm();
        // A red quad up and right of the centre, a green one nearer down and left that overlaps it,
        // and a blue one turned away (culled).
        replay::Draw away = DrawOf(
            quad, shader, kBlue, {Matrix4x4::TRS({-1, 0, 0}, Quaternion::Euler(0, 180, 0), {1, 1, 1}).glm()});
        return std::vector<ReplayCommand>{SetTarget{texture},
                                          Clear{true, true, true, kBlack},
                                          SetViewProjection{ViewOf({0, 0, -4}), p},
                                          DrawOf(quad, shader, kRed, {At(0.2f, 0.2f, 0)}),
                                          DrawOf(quad, shader, kGreen, {At(-0.5f, -0.5f, -1)}),
                                          away,
                                          SetTarget{TargetRef::Screen()},
                                          Clear{true, true, true, kBlack},
                                          SetViewProjection{ViewOf({0, 0, -4}), screenP},
                                          Blit{texture, TargetRef::Screen(), nullptr}};
    };
    auto gl = Run(scene(false), 32, 32, false);
    ASSERT_TRUE(gl.errors.empty()) << Errors(gl);
    // Both images must be fetched before the second run, which draws over the same texture and
    // screen.
    RgbaImage glTexture = replayer_->ReadBack(texture);
    RgbaImage glScreen = replayer_->ReadBack(TargetRef::Screen());
    auto upper = Run(scene(true), 32, 32, true);
    ASSERT_TRUE(upper.errors.empty()) << Errors(upper);
    RgbaImage upperTexture = replayer_->ReadBack(texture);
    RgbaImage upperScreen = replayer_->ReadBack(TargetRef::Screen());
    Run({}, 32, 32, false);  // back to GL's convention for the other tests

    EXPECT_TRUE(ImagesMatch(glTexture, upperTexture, "clip_conventions_texture", 1));
    EXPECT_TRUE(ImagesMatch(glScreen, upperScreen, "clip_conventions_screen", 1));
    EXPECT_TRUE(ImagesMatch(glTexture, glScreen, "clip_conventions_blit", 1));
    // One golden is enough: the three comparisons above tie the other images to this one.
    EXPECT_TRUE(MatchesGolden(glTexture, "clip_conventions"));
    // Upright: red above and right of the centre, green below and left; the turned quad is culled.
    ExpectPixel(glTexture, 20, 10, kRed, "red");
    ExpectPixel(glTexture, 14, 17, kGreen, "green");
    // At distance 3 a 60-degree view reaches 1.732 from the centre, so the green quad's 0.5
    // becomes 0.289 and it covers columns 11.4 to 20.6. The red one at distance 4 covers 17.4 to
    // 24.3. This pixel lies in both, and the nearer green has to win.
    ExpectPixel(glTexture, 19, 13, kGreen, "green in front of red");
    // The turned quad would cover about columns 2 to 9 and rows 9 to 15, so this pixel stays black
    // only if culling works in the texture.
    ExpectPixel(glTexture, 6, 12, kBlack, "the culled quad");
}

// Checks that values and matrices stay paired by instance index, then that the batch limit and the
// array length are enforced per draw.
TEST_F(ReplayTest, InstancedDrawGivesEachQuadItsPerInstanceValue) {
    auto shader = MakeShader(2, "Visibility", kVisibilityShader);
    // 16 quads on a 4 x 4 grid seen by an orthographic camera that maps 0..4 onto the 64 x 64 screen.
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    Draw draw = DrawOf(UnitQuad(), shader, glm::vec4(1, 1, 1, 1), {}, "instanced quads");
    InstanceArray visibility{"_Visibility", {}};
    // Instance i sits in column i % 4 and in row i / 4 from the bottom, and each matrix is pushed
    // together with its value: the two lists must have the same length and order.
    for (int i = 0; i < 16; ++i) {
        draw.objectToWorld.push_back(At(static_cast<float>(i % 4), static_cast<float>(i / 4), 0));
        visibility.values.push_back(static_cast<float>(i) / 15.0f);
    }
    draw.instanceArrays.push_back(visibility);
    // The clear is blue because quad 0 has visibility 0 and comes out black; on a black background
    // a missing quad would go unnoticed.
    auto report = Run({SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlue},
                       SetViewProjection{ViewOf({0, 0, -5}), projection}, draw});
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    for (int i = 0; i < 16; ++i) {
        // The centre of each quad, with the row turned to count from the top. Quad 5 is in column
        // 1, row 1: x = 16 + 8 = 24, y = 63 - 24 = 39, and its value 5/15 reads back as 85.
        int x = (i % 4) * 16 + 8, y = 63 - ((i / 4) * 16 + 8);
        float v = static_cast<float>(i) / 15.0f;
        ExpectPixel(image, x, y, glm::vec4(v, v, v, 1), ("quad " + std::to_string(i)).c_str());
    }
    EXPECT_TRUE(MatchesGolden(image, "instanced_visibility"));

    // The largest batch draws; one more is refused for that draw only.
    Draw full = DrawOf(UnitQuad(), shader, kRed, std::vector<glm::mat4>(1023, At(0, 0, 0)), "1023 instances");
    full.instanceArrays.push_back({"_Visibility", std::vector<float>(1023, 1.0f)});
    // Matrices and values grow together, so the only thing wrong with this draw is its 1024
    // instances.
    Draw tooMany = full;
    tooMany.objectToWorld.push_back(At(3, 3, 0));
    tooMany.instanceArrays[0].values.push_back(1.0f);
    tooMany.label = "1024 instances";
    // The matrices stay at 1023 while the values shrink to 10; without a refusal, the instances
    // past the tenth would have no value to read.
    Draw shortArray = full;
    shortArray.instanceArrays[0].values.resize(10);
    shortArray.label = "short array";
    // The good draw comes last, so it lands only if the two refused ones did not end the frame.
    report = Run({SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlue},
                  SetViewProjection{ViewOf({0, 0, -5}), projection}, tooMany, shortArray, full});
    EXPECT_EQ(report.draws, 1);
    ASSERT_EQ(report.errors.size(), 2u) << Errors(report);
    // Errors are listed in command order and start with the draw's label, which here happens to
    // read like the count that follows it.
    EXPECT_NE(report.errors[0].find("1024 instances: 1024 instances, more than 1023"), std::string::npos)
        << report.errors[0];
    EXPECT_NE(report.errors[1].find("\"_Visibility\" has 10 values for 1023 instances"), std::string::npos)
        << report.errors[1];
    ExpectPixel(replayer_->ReadBack(TargetRef::Screen()), 8, 55, kRed, "the full batch");
}

// A 2 x 2 texture copied into one temporary target, inverted into a second one through a material
// pass, and copied to the screen; the targets go back to the pool and are reused the next frame.
TEST_F(ReplayTest, BlitChainThroughTwoTemporaryTargets) {
    auto texture = std::make_shared<ReplayTexture>();
    texture->id = 40;
    texture->format = "RGBA32";
    texture->width = texture->height = 2;
    // Without filtering, the four texels stay pure colours and do not blend into each other in the
    // first blit.
    texture->bilinear = false;
    // Bottom row first: red, green / blue, white.
    texture->pixels = std::make_shared<std::vector<std::uint8_t>>(
        std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    auto invert = std::make_shared<replay::MaterialPass>();
    invert->shader = MakeShader(3, "Invert", kInvertShader);
    // Each texel of the 2 x 2 texture becomes 8 x 8 pixels here and 16 x 16 on the screen. The
    // pixels checked below lie near the corners, well away from the seams.
    TargetDescriptor small{16, 16, "ARGB32", 0, false, false};
    // The list holds no target that outlives the frame: both temporaries are taken before use and
    // released after the last blit that reads them, so the same list can be replayed again.
    auto chain = std::vector<ReplayCommand>{
        GetTemporary{101, small},
        GetTemporary{102, small},
        Blit{TargetRef::OfTexture(texture), TargetRef::Temporary(101), nullptr},
        Blit{TargetRef::Temporary(101), TargetRef::Temporary(102), invert},
        Blit{TargetRef::Temporary(102), TargetRef::Screen(), nullptr},
        ReleaseTemporary{101},
        ReleaseTemporary{102},
    };
    // Both rounds expect the same pixels, so a flip missed in any of the three blits under one
    // convention shows as swapped rows.
    for (bool upperLeft : {false, true}) {
        SCOPED_TRACE(upperLeft ? "upper-left" : "GL");
        auto report = Run(chain, 32, 32, upperLeft);
        ASSERT_TRUE(report.errors.empty()) << Errors(report);
        EXPECT_EQ(report.blits, 3);
        RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
        // Red is in the first row of the pixel data, the bottom one, so its inverse (0, 1, 1)
        // belongs at the lower left, which is a high row number in the image.
        ExpectPixel(image, 4, 28, {0, 1, 1, 1}, "lower left: inverted red");
        ExpectPixel(image, 28, 28, {1, 0, 1, 1}, "lower right: inverted green");
        ExpectPixel(image, 4, 4, {1, 1, 0, 1}, "upper left: inverted blue");
        ExpectPixel(image, 28, 4, {0, 0, 0, 1}, "upper right: inverted white");
        if (!upperLeft) {
            EXPECT_TRUE(MatchesGolden(image, "blit_chain"));
        }
    }
    // An empty frame puts the shared device back to GL's convention after the upper-left round.
    Run({}, 32, 32, false);
    // Two frames asked for two targets each, four requests in all, yet only two were made.
    EXPECT_EQ(replayer_->temporariesMade(), 2) << "the second frame takes its targets from the pool";
    // The texture's upload counter did not change between the frames, so the second one uses what
    // the first uploaded.
    EXPECT_EQ(replayer_->textureUploads(), 1);
}

// A mask quad writes stencil 8 without colour; a full-screen quad drawn under the reflection stencil
// rule (reference 8, read mask 8, equal, keep) shows only where the mask was.
TEST_F(ReplayTest, StencilWriteThenTest) {
    auto solid = MakeShader(1, "Solid", kSolidShader);
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    // Placed at (1, 1) with scale 2, the mask covers world 1..3, which is pixels 16..47 in both
    // directions.
    Draw mask = DrawOf(UnitQuad(), solid, glm::vec4(0, 0, 0, 0), {At(1, 1, 0, 2)}, "mask");
    mask.material.state.stencil = true;
    mask.material.state.stencilReference = 8;
    // Front and back faces have separate stencil rules, so both are set alike here and for the
    // comparison below.
    mask.material.state.front.pass = mask.material.state.back.pass = 0x1E01;  // GL_REPLACE
    mask.material.state.blend = DrawState::Blend::Additive;                   // adds nothing
    // Scaled by 4 it fills the view, and at z = -0.5 it is nearer to the camera than the mask, so
    // depth cannot be what hides it.
    Draw reflected = DrawOf(UnitQuad(), solid, kGreen, {At(0, 0, -0.5f, 4)}, "reflected");
    reflected.material.state.stencil = true;
    reflected.material.state.stencilReference = 8;
    // Only the bit with value 8 is compared: where the mask drew, 8 & 8 equals the reference;
    // elsewhere the cleared 0 & 8 is 0 and the pixel is rejected.
    reflected.material.state.stencilReadMask = 8;
    reflected.material.state.front.compare = reflected.material.state.back.compare = 0x0202;  // GL_EQUAL
    TargetRef target = TargetRef::OfRenderTexture(9, {64, 64, "ARGB32", 24, true, false});
    auto report = Run({SetTarget{target}, Clear{true, true, true, kBlack},
                       SetViewProjection{ViewOf({0, 0, -5}), projection}, mask, reflected});
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    RgbaImage image = replayer_->ReadBack(target);
    // The mask is centred on the target, so these three points would give the same answer if the
    // image were upside down; the golden image is what fixes the rest.
    ExpectPixel(image, 32, 32, kGreen, "inside the mask");
    ExpectPixel(image, 8, 8, kBlack, "outside the mask");
    ExpectPixel(image, 56, 56, kBlack, "outside the mask");
    EXPECT_TRUE(MatchesGolden(image, "stencil"));
}

// The mirror pass's way: a reflected view turns the winding over, inverted culling keeps the faces.
TEST_F(ReplayTest, ViewOverrideAndInvertedCulling) {
    auto solid = MakeShader(1, "Solid", kSolidShader);
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    // The scale acts first: x becomes -x, then the camera at x = -4 adds 4. World x = 1..2
    // therefore lands on 3..2, with its order reversed, and that reversal is what turns the
    // winding over.
    glm::mat4 mirrored = ViewOf({-4, 0, -5}) * Matrix4x4::Scale({-1, 1, 1}).glm();
    // View and culling stay in force until another command changes them. The red quad is drawn
    // mirrored with normal culling, the green one with culling inverted, and the blue one after
    // both have been put back.
    auto report = Run(
        {SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlack},
         SetViewProjection{mirrored, projection}, DrawOf(UnitQuad(), solid, kRed, {At(0, 0, 0)}),
         SetInvertCulling{true}, DrawOf(UnitQuad(), solid, kGreen, {At(1, 1, 0)}), SetInvertCulling{false},
         SetViewProjection{ViewOf({0, 0, -5}), projection}, DrawOf(UnitQuad(), solid, kBlue, {At(3, 3, 0)})});
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    // The mirrored view maps world x = 0..1 onto screen x = 3..4.
    ExpectPixel(image, 56, 56, kBlack, "the mirrored quad without inverted culling is culled");
    // The green quad at x = 1..2 appears at 2..3, which is pixels 32..47; y is not mirrored, so
    // 1..2 stays in image rows 32..47.
    ExpectPixel(image, 40, 40, kGreen, "the mirrored quad with inverted culling");
    // A blue quad here shows that neither the mirrored view nor the inverted culling leaked into
    // the later draw.
    ExpectPixel(image, 56, 8, kBlue, "the camera's own view again");
}

// Two draws share a shader whose _Color is set globally; only the second brings a value of its
// own.
TEST_F(ReplayTest, GlobalsReachEveryDrawAndMaterialsOverrideThem) {
    auto solid = MakeShader(1, "Solid", kSolidShader);
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    Draw global = DrawOf(UnitQuad(), solid, kRed, {At(0, 0, 0)}, "global");
    // DrawOf always stores _Color in the material, so it is removed to leave the global value as
    // the only source.
    global.material.properties.clear();
    auto report = Run({SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlack},
                       SetViewProjection{ViewOf({0, 0, -5}), projection}, SetGlobal{{"_Color", kBlue}},
                       global, DrawOf(UnitQuad(), solid, kGreen, {At(2, 0, 0)}, "own")});
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    ExpectPixel(image, 8, 56, kBlue, "the global colour");
    // The global is set before both draws, so green here means that the material's value took
    // precedence.
    ExpectPixel(image, 40, 56, kGreen, "the material's own colour");
}

// Skins each vertex by bone 1 of a block of bones (rows of 3 x 4 matrices).
constexpr const char* kSkinnedShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
layout(std140) uniform BonesCBuffer { vec4 bones[300]; };
uniform mat4 vd_MatrixVP;
void main() {
    vec4 p = vec4(vd_Position, 1.0);
    vec3 skinned = vec3(dot(bones[3], p), dot(bones[4], p), dot(bones[5], p));
    gl_Position = vd_MatrixVP * vd_ObjectToWorld * vec4(skinned, 1.0);
}
#endif
#ifdef FRAGMENT
precision highp float;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
)";

// The bone buffer: a uniform block filled from the recorded bytes.
TEST_F(ReplayTest, UniformBlockTakesTheRecordedBytes) {
    auto skinned = MakeShader(5, "Skinned", kSkinnedShader);
    // Bone 1 moves by (2, 2, 0).
    std::vector<float> rows(100 * 12, 0.0f);
    // Each row is (x, y, z, offset), so dot((1, 0, 0, 2), (x, y, z, 1)) = x + 2. A bone has three
    // rows of four floats, which puts bone 1 at float 12, the shader's bones[3] to bones[5].
    float bone1[12] = {1, 0, 0, 2, 0, 1, 0, 2, 0, 0, 1, 0};
    std::memcpy(&rows[12], bone1, sizeof bone1);
    // 100 bones of 12 floats are 4800 bytes, exactly the 300 vec4 of the block: std140 packs a
    // vec4 array at 16 bytes an element, so the rows can be copied without padding.
    std::vector<std::uint8_t> bytes(rows.size() * 4);
    std::memcpy(bytes.data(), rows.data(), bytes.size());
    Draw draw = DrawOf(UnitQuad(), skinned, kRed, {At(0, 0, 0)}, "skinned");
    // The bytes are matched to the block by its name and added beside the _Color that DrawOf
    // stored.
    draw.material.properties.push_back({"BonesCBuffer", bytes});
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    auto report = Run({SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlack},
                       SetViewProjection{ViewOf({0, 0, -5}), projection}, draw});
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    // The unit quad moves from 0..1 to 2..3, so it covers columns 32..47 and rows 16..31.
    ExpectPixel(image, 40, 24, kRed, "moved by bone 1");
    ExpectPixel(image, 8, 56, kBlack, "not at the bind pose");
}

// A block recorded short, or not at all, reads zero past what was recorded, and the draw goes on.
TEST_F(ReplayTest, UniformBlockReadsZeroPastTheRecordedBytes) {
    auto skinned = MakeShader(5, "Skinned", kSkinnedShader);
    // Bone 1 moves by (2, 2, 0); its last row, (0, 0, 1, 0), leaves z of the flat quad at zero as the
    // padding does.
    const float bones[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0, 1, 0, 2};
    struct Case {
        const char* name;
        // The full array has 20 floats: the three rows of bone 0 and two of bone 1, 80 bytes out
        // of the block's 4800.
        size_t recordedFloats;  // from the start of bones; none: no recording at all
        glm::vec4 moved;         // the colour where bone 1 moves the quad
    } cases[] = {
        {"the first rows of bone 1 recorded", std::size(bones), kRed},
        {"nothing recorded: every bone is zero", 0, kBlack},
    };
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draw draw = DrawOf(UnitQuad(), skinned, kRed, {At(0, 0, 0)}, "skinned");
        // With no floats the property is left out altogether, which is a different case from a
        // short recording: the block then has no bytes of its own at all.
        if (c.recordedFloats > 0) {
            std::vector<std::uint8_t> bytes(c.recordedFloats * sizeof(float));
            std::memcpy(bytes.data(), bones, bytes.size());
            draw.material.properties.push_back({"BonesCBuffer", bytes});
        }
        auto report = Run({SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlack},
                           SetViewProjection{ViewOf({0, 0, -5}), projection}, draw});
        // A short or absent block is not an error, so the report must stay empty in both cases.
        ASSERT_TRUE(report.errors.empty()) << Errors(report);
        RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
        // With every bone zero, all four corners collapse into one point. The quad then has no
        // area and leaves the black clear untouched, which is why black is expected here.
        ExpectPixel(image, 40, 24, c.moved, "where bone 1 moves the quad");
        ExpectPixel(image, 8, 56, kBlack, "not at the bind pose");
    }
}

// Replays one scene three times and changes the texture and the mesh before the last, to see when
// the replayer uploads again.
TEST_F(ReplayTest, UploadsFollowTheUploadCounter) {
    auto sampled = MakeShader(6, "Sampled", R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
uniform mat4 vd_MatrixVP;
void main() { gl_Position = vd_MatrixVP * vd_ObjectToWorld * vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, vec2(0.5)); }
#endif
)");
    // A single white texel in three bytes, with its upload counter starting at 1.
    auto texture = std::make_shared<ReplayTexture>(
        ReplayTexture{50, "RGB24", 1, 1, false, std::make_shared<std::vector<std::uint8_t>>(3, 255), 1});
    auto mesh = UnitQuad(60);
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    // Captures by reference, so each call builds its commands around the same texture and mesh
    // objects in whatever state they are by then.
    auto frame = [&] {
        Draw d = DrawOf(mesh, sampled, kRed, {At(0, 0, 0, 4)}, "sampled");
        // Assigning replaces the _Color that DrawOf put there; this shader has no such uniform.
        d.material.properties = {{"_MainTex", TargetRef::OfTexture(texture)}};
        return std::vector<ReplayCommand>{SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlack},
                                          SetViewProjection{ViewOf({0, 0, -5}), projection}, d};
    };
    Run(frame());
    Run(frame());
    // The second frame found both counters unchanged, so neither object was uploaded twice.
    EXPECT_EQ(replayer_->textureUploads(), 1);
    EXPECT_EQ(replayer_->meshUploads(), 1);
    texture->pixels = std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{0, 0, 255});
    // The counter is raised together with the new contents, for the texture here and for the mesh
    // below; it is the sign by which the replayer is expected to notice a change.
    texture->uploadCount = 2;
    // Element 9 is x of the fourth vertex, (1, 0, 0). Moved to 0.5 and scaled by 4, that corner
    // sits at x = 2 on the bottom edge.
    mesh->positions[3 * 3] = 0.5f;  // the last corner moves in
    mesh->uploadCount = 2;
    auto report = Run(frame());
    ASSERT_TRUE(report.errors.empty()) << Errors(report);
    EXPECT_EQ(replayer_->textureUploads(), 2);
    EXPECT_EQ(replayer_->meshUploads(), 2);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    ExpectPixel(image, 8, 8, kBlue, "the new pixels");
    // Near the bottom the quad's right edge now starts at about column 32 and slants up to the
    // upper-right corner, so column 62 shows the clear colour. With the old vertices it would be
    // blue.
    ExpectPixel(image, 62, 62, kBlack, "where the moved corner no longer reaches");
}

// A material samples a render texture and a texture that the frame has not made yet: making them in
// the middle of the draw leaves the draw's target and the draws after it as they were.
TEST_F(ReplayTest, ObjectsMadeWhileADrawBindsItsTexturesLeaveTheFrameDrawing) {
    auto solid = MakeShader(1, "Solid", kSolidShader);
    auto masked = MakeShader(7, "Masked", kMaskedShader);
    auto mask = std::make_shared<ReplayTexture>(ReplayTexture{
        90, "RGBA32", 1, 1, false,
        std::make_shared<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{255, 128, 255, 255}), 1});
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    // DrawOf stores _Color, and the pushes below add the two textures and _Amount. At _Amount 0
    // the mix is _Color alone, so the result is (0.5, 1, 1) times the mask's (1, 128/255, 1),
    // about (0.5, 0.5, 1).
    Draw sampled = DrawOf(UnitQuad(), masked, {0.5f, 1, 1, 1}, {At(0, 2, 0)}, "sampling");
    // Render texture 91 appears nowhere else in the frame, so its first use is as a texture in
    // this draw, when the draw's own target is already set.
    sampled.material.properties.push_back(
        {"_MainTex", TargetRef::OfRenderTexture(91, {16, 16, "ARGB32", 0, false, true})});
    sampled.material.properties.push_back({"_MaskTex", TargetRef::OfTexture(mask)});
    sampled.material.properties.push_back({"_Amount", 0.0f});
    Draw light = DrawOf(UnitQuad(), solid, {0.25f, 0.25f, 0, 1}, {At(1, 0, -0.5f, 2)}, "light");
    light.material.state.blend = DrawState::Blend::Additive;
    // The sampling draw comes first so that the four after it reveal any binding it disturbed. The
    // ground lies behind it at z = 0.5 and is drawn later, so the sampling quad stays visible only
    // if depth works on the same target throughout.
    auto report = Run({SetTarget{TargetRef::Screen()}, Clear{true, true, true, kBlack},
                       SetViewProjection{ViewOf({0, 0, -5}), projection}, sampled,
                       DrawOf(UnitQuad(), solid, {0.5f, 0.5f, 0.5f, 1}, {At(0, 0, 0.5f, 4)}, "ground"), light,
                       DrawOf(UnitQuad(), solid, kRed, {At(3, 0, 0)}, "box 1"),
                       DrawOf(UnitQuad(), solid, kGreen, {At(3, 3, 0)}, "box 2")});
    EXPECT_TRUE(report.errors.empty()) << Errors(report);
    EXPECT_EQ(report.draws, 5);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    ExpectPixel(image, 8, 24, {0.5f, 0.5f, 1, 1}, "the sampling quad, masked");
    ExpectPixel(image, 40, 8, {0.5f, 0.5f, 0.5f, 1}, "the ground");
    // The additive light adds (0.25, 0.25, 0) to the ground's 0.5, giving 0.75, 0.75 and 0.5.
    ExpectPixel(image, 24, 40, {0.75f, 0.75f, 0.5f, 1}, "the light over the ground");
    ExpectPixel(image, 56, 56, kRed, "box 1");
    ExpectPixel(image, 56, 8, kGreen, "box 2");
    EXPECT_TRUE(MatchesGolden(image, "made_while_drawing"));
}

// Each hostile command is one clear error; the draws after it still land.
TEST_F(ReplayTest, BadShadersFormatsAndSizesFailOnlyTheirCommand) {
    auto solid = MakeShader(1, "Solid", kSolidShader);
    // Only the vertex section is filled, and it uses an undeclared name, so the vertex stage is
    // the one reported.
    auto broken = MakeShader(9, "Broken", "#ifdef VERTEX\nvoid main() { gl_Position = nonsense; }\n#endif\n");
    // A 4 x 4 BC7 image takes 16 bytes, so the size is right and the format name is the only thing
    // to refuse.
    auto badFormat = std::make_shared<ReplayTexture>(
        ReplayTexture{70, "BC7", 4, 4, true, std::make_shared<std::vector<std::uint8_t>>(16), 1});
    glm::mat4 projection = Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm();
    Draw sampled =
        DrawOf(UnitQuad(), MakeShader(6, "Sampled", kInvertShader), kRed, {At(0, 0, 0)}, "bad texture");
    // Replaces _Color with the texture, the one uniform this shader reads.
    sampled.material.properties = {{"_MainTex", TargetRef::OfTexture(badFormat)}};
    // The faulty commands come first and the good draw last. Temporary 202 is used after its
    // creation failed, so selecting it is an error of its own, and so is the draw that follows;
    // only the return to the screen makes drawing possible again.
    auto report = Run({
        SetTarget{TargetRef::Screen()},
        Clear{true, true, true, kBlack},
        SetViewProjection{ViewOf({0, 0, -5}), projection},
        DrawOf(UnitQuad(), broken, kRed, {At(0, 0, 0)}, "broken shader"),
        sampled,
        GetTemporary{201, {0, 64, "ARGB32", 0, false, true}},
        GetTemporary{202, {100000, 100000, "ARGB32", 0, false, true}},
        GetTemporary{203, {16, 16, "RGBAHalf", 0, false, true}},
        SetTarget{TargetRef::Temporary(202)},
        DrawOf(UnitQuad(), solid, kRed, {At(0, 0, 0)}, "into the missing target"),
        SetTarget{TargetRef::Screen()},
        DrawOf(UnitQuad(), solid, kGreen, {At(3, 3, 0)}, "after the errors"),
    });
    // One entry per failing command, in command order. The 202 failure leads to three of them:
    // making the target, selecting it and drawing into it.
    std::vector<std::string> expected = {
        "shader \"Broken\": the vertex stage does not compile",
        "texture 70: the format \"BC7\" is not one the GL backend offers",
        "temporary target 201: a render target of 0x64 pixels",
        "temporary target 202: a render target of 100000x100000 pixels",
        "temporary target 203: the colour format \"RGBAHalf\" is not one the GL backend offers",
        "temporary target 202 was not made: a render target of 100000x100000",
        "into the missing target: no usable target",
    };
    // An ASSERT, because the loop below indexes the report's errors by the length of the expected
    // list.
    ASSERT_EQ(report.errors.size(), expected.size()) << Errors(report);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(report.errors[i].find(expected[i]), std::string::npos) << report.errors[i];
    EXPECT_EQ(report.draws, 1);
    RgbaImage image = replayer_->ReadBack(TargetRef::Screen());
    ExpectPixel(image, 56, 8, kGreen, "the draw after the errors");
    // The quads with the broken shader and the missing target were both placed at the origin, so
    // red here would mean that one was drawn after all.
    ExpectPixel(image, 8, 56, kBlack, "nothing from the failed draws");
    // A broken shader is not compiled again each frame; its error is.
    report = Run({SetTarget{TargetRef::Screen()}, DrawOf(UnitQuad(), broken, kRed, {At(0, 0, 0)}, "again")});
    // The shader failed in the frame before, yet this frame must report it again, exactly once, so
    // that a draw left out is never silent.
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("does not compile"), std::string::npos);
}

}  // namespace
}  // namespace engine::gles
