/*
 * Checks the GL objects one kind at a time on a real device: programs, render targets, textures
 * and meshes, both accepted and refused. Bad input is expected to surface as a GlesError from the
 * constructor or reader, so those cases sit in try blocks or EXPECT_THROW. Pixel checks draw or
 * clear into a render target of the test's own and fetch it with ReadFramebuffer, whose image has
 * its top row first. The device and its GL state outlive a single test, so a test that depends on
 * some state has to set it itself.
 */
#include <GLES3/gl3.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/graphics/gles/gl_mesh.h"
#include "engine/graphics/gles/gl_program.h"
#include "engine/graphics/gles/gl_texture.h"
#include "engine/graphics/gles/rgba_image.h"
#include "engine/graphics/gles/test/gles_fixture.h"
#include "engine/graphics/gles/test/golden.h"

namespace engine::gles {
namespace {

using testing::GlesTest;

// Fills the target with a solid colour through a triangle covering the lower-left quadrant.
constexpr const char* kQuadrantShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
void main() { gl_Position = vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
#endif
)";

TEST_F(GlesTest, DeviceOffersEs3AndClipControl) {
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means the version starts with this text.
    EXPECT_EQ(device().caps().version.rfind("OpenGL ES 3", 0), 0u) << device().caps().version;
    EXPECT_GE(device().caps().maxTextureSize, 2048);
    EXPECT_TRUE(device().caps().clipControl);
    // Both directions of the switch are used, and the last one leaves the device in GL's
    // lower-left convention, because the tests that follow share the same device.
    device().SetUpperLeftClip(true);
    EXPECT_TRUE(device().upperLeftClip());
    device().SetUpperLeftClip(false);
}

TEST_F(GlesTest, ShaderErrorsCarryTheStageAndTheLog) {
    struct Case {
        const char* source;
        const char* expected;
    };
    // The first two sources each break one stage with an undeclared name. In the third both stages
    // compile on their own, but v leaves the vertex stage as a vec3 and enters the fragment stage
    // as a vec4, a mismatch that only shows when they are linked.
    const Case cases[] = {
        {"#ifdef VERTEX\nvoid main() { gl_Position = vec4(undeclared); }\n#endif\n"
         "#ifdef FRAGMENT\nvoid main() {}\n#endif\n",
         "vertex stage does not compile"},
        {"#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
         "#ifdef FRAGMENT\nprecision mediump float; out vec4 c; void main() { c = vec4(missing); }\n#endif\n",
         "fragment stage does not compile"},
        {"#ifdef VERTEX\nout vec3 v; void main() { v = vec3(1.0); gl_Position = vec4(0.0); }\n#endif\n"
         "#ifdef FRAGMENT\nprecision mediump float; in vec4 v; out vec4 c; void main() { c = v; }\n#endif\n",
         "does not link"},
    };
    for (const auto& c : cases) {
        try {
            GlProgram program("Broken", c.source);
            // Reached only if the constructor returned. ADD_FAILURE does not end the test, so the
            // remaining sources are still tried.
            ADD_FAILURE() << "compiled: " << c.source;
        } catch (const GlesError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("\"Broken\""), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
            // The message has to be more than 20 characters longer than the expected phrase, so
            // one that held little besides the phrase would not pass.
            EXPECT_GT(what.size(), std::string(c.expected).size() + 20) << "no compiler log: " << what;
        }
    }
}

TEST_F(GlesTest, ProgramListsItsUniformsSamplersAndInstanceFloats) {
    // The shader uses everything it declares, since the linker may drop what has no effect on the
    // output and the program could then not list it. Reading _Params[2], the last element, matters
    // too: GL may report an array only up to the highest index in use.
    GlProgram program("Reflect", R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 4) in mat4 vd_ObjectToWorld;
in float _Visibility;
out float v;
void main() { v = _Visibility; gl_Position = vd_ObjectToWorld * vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _MainTex;
uniform sampler2D _Mask;
uniform vec4 _Params[3];
layout(std140) uniform BonesCBuffer { vec4 bones[300]; };
in float v;
out vec4 c;
void main() { c = texture(_MainTex, vec2(v)) + texture(_Mask, vec2(0.0)) + _Params[2] + bones[0]; }
#endif
)");
    const GlUniform* params = program.Find("_Params");
    ASSERT_TRUE(params);
    EXPECT_EQ(params->arraySize, 3);
    ASSERT_TRUE(program.Find("_MainTex"));
    ASSERT_TRUE(program.Find("_Mask"));
    // Two samplers on one unit would both read whichever texture was bound there last, so each
    // needs its own.
    EXPECT_NE(program.Find("_MainTex")->textureUnit, program.Find("_Mask")->textureUnit);
    ASSERT_EQ(program.blocks().size(), 1u);
    EXPECT_EQ(program.blocks()[0].name, "BonesCBuffer");
    // Only the scalar input counts here: the vec3 position and the mat4 object matrix are vertex
    // inputs as well, yet they must not appear in this list.
    ASSERT_EQ(program.floatAttributes().size(), 1u);
    EXPECT_EQ(program.floatAttributes()[0].name, "_Visibility");
}

TEST_F(GlesTest, TargetsOfEachFormatClearAndReadBack) {
    struct Case {
        const char* format;
        std::uint8_t r, g, b, a;  // clear (1, 0.5, 0.25, 0.75) read back
    };
    // Channels are rounded to eight bits: 0.5 * 255 = 127.5 gives 128, 0.25 gives 64 and 0.75
    // gives 191. A colour channel the format lacks reads 0, a missing alpha reads 255. Two bits of
    // alpha hold only 0, 1/3, 2/3 and 1, so 0.75 * 3 = 2.25 is stored as 2 and reads back as 2/3 *
    // 255 = 170.
    const Case cases[] = {
        {"R8", 255, 0, 0, 255},
        {"RG16", 255, 128, 0, 255},
        {"RGBA8", 255, 128, 64, 191},
        {"ARGB32", 255, 128, 64, 191},
        {"RGBA32", 255, 128, 64, 191},
        {"RGB24", 255, 128, 64, 255},
        {"A2B10G10R10", 255, 128, 64, 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const GlFormat* format = FindFormat(c.format);
        ASSERT_TRUE(format);
        // Width and height differ so that a mix-up of the two would show; the pixel read below,
        // (3, 2), is the last one of a 4 x 3 image.
        GlRenderTarget target(format, 4, 3, {24, true}, false);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
        glViewport(0, 0, 4, 3);
        glClearColor(1.0f, 0.5f, 0.25f, 0.75f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        RgbaImage image = ReadFramebuffer(target.framebuffer(), 4, 3);
        const std::uint8_t* p = image.at(3, 2);
        // One step of tolerance lets a driver round 127.5 either way.
        EXPECT_NEAR(p[0], c.r, 1);
        EXPECT_NEAR(p[1], c.g, 1);
        EXPECT_NEAR(p[2], c.b, 1);
        EXPECT_NEAR(p[3], c.a, 1);
    }
}

TEST_F(GlesTest, AlphaTexturesSampleAsAlphaAndUnknownFormatsAreAbsent) {
    const GlFormat* alpha = FindFormat("Alpha8");
    ASSERT_TRUE(alpha);
    EXPECT_TRUE(alpha->alphaOnly);
    std::uint8_t pixel = 200;
    GlTexture texture(*alpha, 1, 1, &pixel, false);
    EXPECT_EQ(texture.width(), 1);
    // Names must match exactly, including case: "RGBA8" is found by other tests while "rgba8" is
    // not.
    for (const char* lacking : {"RGBAHalf", "BC7", "", "rgba8"})
        EXPECT_EQ(FindFormat(lacking), nullptr) << lacking;
}

TEST_F(GlesTest, SizesOutsideTheDeviceLimitAreRefusedWithTheSize) {
    const GlFormat* rgba = FindFormat("RGBA8");
    // Covers zero and an oversized value in each dimension, and a negative width. The first pair
    // spells out its type because the element type of the whole list is deduced from it.
    for (auto [w, h] : {std::pair{0, 16}, {16, 0}, {100000, 16}, {16, 100000}, {-1, 1}}) {
        try {
            GlRenderTarget target(rgba, w, h, {24, true}, false);
            ADD_FAILURE() << w << "x" << h << " was made";
        } catch (const GlesError& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(w) + "x" + std::to_string(h)),
                      std::string::npos)
                << e.what();
        }
        // Textures have to refuse the same sizes as render targets, even with no pixels given.
        EXPECT_THROW(GlTexture(*rgba, w, h, nullptr, false), GlesError);
    }
    // GL keeps an error flag until it is read, so this single check at the end covers every size
    // above: a refusal must not leave a GL error behind for later code to trip over.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlesTest, MeshesRefuseIndicesOutOfRange) {
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Nine floats make three vertices, so the valid indices are 0 to 2 and 3 is the first one out
    // of range.
    const std::uint32_t bad[] = {0, 1, 3};
    EXPECT_THROW(GlMesh({positions, {}, {}, bad, {}}), GlesError);
    const std::uint32_t good[] = {0, 1, 2};
    // The indices are fine this time, but the range {0, 6} reaches past the three that exist.
    EXPECT_THROW(GlMesh({positions, {}, {}, good, {{0, 6}}}), GlesError);
    // Two floats are the coordinates of one vertex, while three vertices need six.
    const float shortUvs[] = {0, 0};
    EXPECT_THROW(GlMesh({positions, {}, shortUvs, good, {}}), GlesError);
}

// Whatever a draw has bound when an object is made or filled (its target, the texture on the active
// unit, its program and vertex array) is still bound afterwards.
TEST_F(GlesTest, MakingAndFillingObjectsLeavesEveryBindingAsItWas) {
    const GlFormat& rgba = *FindFormat("RGBA8");
    const std::uint8_t pixel[] = {1, 2, 3, 4};
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint32_t indices[] = {0, 1, 2};
    // Drawing and reading get different framebuffers, so code that saves one binding and restores
    // it to both is noticed.
    GlRenderTarget drawInto(&rgba, 4, 4, {24, true}, false);
    GlRenderTarget readFrom(&rgba, 4, 4, {}, false);
    GlTexture sampled(rgba, 1, 1, pixel, false);
    GlProgram program("Quadrant", kQuadrantShader);
    const GlMeshData triangle{positions, {}, {}, indices, {}};
    const GlDepth depthStencil{24, true}, depthOnly{16, false};
    GlMesh mesh(triangle);
    // These two exist before the loop starts, so the cases that use them measure Upload alone and
    // not construction.
    GlTexture filled(rgba, 1, 1, nullptr, false);
    GlMesh refilled(triangle);
    unsigned buffer = 0, renderbuffer = 0;
    glGenBuffers(1, &buffer);
    glGenRenderbuffers(1, &renderbuffer);

    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Most cases build a temporary that is destroyed at the end of its statement, so destructors
    // are held to the same rule as constructors. The mesh case needs its braces: GlMesh(triangle);
    // would declare a new variable called triangle.
    const Case cases[] = {
        {"a texture", [&] { GlTexture(rgba, 2, 2, nullptr, true, true); }},
        {"a texture with pixels", [&] { GlTexture(rgba, 1, 1, pixel, false); }},
        {"new pixels", [&] { filled.Upload(pixel); }},
        {"a target", [&] { GlRenderTarget(&rgba, 8, 8, depthStencil, true); }},
        {"a depth-only target", [&] { GlRenderTarget(nullptr, 8, 8, depthOnly, false); }},
        {"a mesh", [&] { GlMesh{triangle}; }},
        {"new vertices", [&] { refilled.Upload(triangle); }},
        {"a program", [&] { GlProgram("Quadrant", kQuadrantShader); }},
    };
    const std::pair<GLenum, const char*> bindings[] = {
        {GL_DRAW_FRAMEBUFFER_BINDING, "draw framebuffer"},
        {GL_READ_FRAMEBUFFER_BINDING, "read framebuffer"},
        {GL_RENDERBUFFER_BINDING, "renderbuffer"},
        {GL_ACTIVE_TEXTURE, "active unit"},
        {GL_TEXTURE_BINDING_2D, "texture"},
        {GL_CURRENT_PROGRAM, "program"},
        {GL_VERTEX_ARRAY_BINDING, "vertex array"},
        {GL_ARRAY_BUFFER_BINDING, "array buffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All bindings are set afresh for each case, so a case that disturbs one cannot affect the
        // next.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawInto.framebuffer());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFrom.framebuffer());
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        // Unit 3 is not GL's default, so code that simply goes back to unit 0 fails. The texture
        // binding queried below is that of the active unit.
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, sampled.id());
        glUseProgram(program.id());
        mesh.Bind();
        // Comes after mesh.Bind() so that the test's own buffer is the one bound, whatever Bind
        // left there.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        GLint before[std::size(bindings)], after[std::size(bindings)];
        for (size_t i = 0; i < std::size(bindings); ++i) glGetIntegerv(bindings[i].first, &before[i]);
        c.make();
        for (size_t i = 0; i < std::size(bindings); ++i) {
            glGetIntegerv(bindings[i].first, &after[i]);
            // Zero is the state of nothing bound. Without this check, code that resets a binding
            // to zero would look as if it had restored it.
            EXPECT_NE(before[i], 0) << bindings[i].second;
            EXPECT_EQ(after[i], before[i]) << bindings[i].second;
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // A program deleted while in use is not bound again once another took its place.
    {
        GlProgram deleted("Quadrant", kQuadrantShader);
        glUseProgram(deleted.id());
    }
    // Both objects are made while the deleted program may still be the current one. Binding its
    // name again after another program replaced it would raise a GL error, which the check below
    // picks up.
    GlTexture(rgba, 1, 1, pixel, false);
    GlProgram("Quadrant", kQuadrantShader);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Later tests use the same context, so the bindings go back to their defaults before the
    // buffer and renderbuffer are deleted.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

// Read-back puts GL's top row first, and a PNG round trip keeps every pixel.
TEST_F(GlesTest, ReadBackIsTopRowFirstAndSurvivesPng) {
    GlRenderTarget target(FindFormat("RGBA8"), 8, 8, {}, false);
    GlProgram program("Quadrant", kQuadrantShader);
    // The shader applies no matrix, so these are clip coordinates: on 8 x 8 pixels the triangle's
    // short sides run four pixels right and four up from the lower-left corner.
    const float positions[] = {-1, -1, 0, 0, -1, 0, -1, 0, 0};
    const std::uint32_t indices[] = {0, 1, 2};
    GlMesh mesh({positions, {}, {}, indices, {}});
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(0, 0, 8, 8);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Whatever state earlier tests of this process left behind plays no part.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glUseProgram(program.id());
    // glUniform4f writes to the program in use, so it must follow glUseProgram.
    glUniform4f(program.Find("_Color")->location, 1, 0, 0, 1);
    mesh.Bind();
    mesh.Draw(0, 1);
    RgbaImage image = ReadFramebuffer(target.framebuffer(), 8, 8);
    // Red can only come from the triangle and blue only from the clear, so one channel is enough
    // to tell which of them a corner shows.
    EXPECT_EQ(image.at(0, 7)[0], 255) << "the lower-left corner is the last row";
    EXPECT_EQ(image.at(0, 0)[2], 255) << "the upper-left corner is the first row";
    EXPECT_TRUE(testing::MatchesGolden(image, "readback_quadrant", 0));
    auto path = testing::OutputFolder() / "round_trip.png";
    WritePng(path.string(), image);
    RgbaImage back = ReadPng(path.string());
    EXPECT_TRUE(testing::ImagesMatch(image, back, "round_trip", 0));
    EXPECT_THROW(ReadPng((testing::OutputFolder() / "absent.png").string()), GlesError);
}

TEST_F(GlesTest, FailedComparisonWritesADiffImage) {
    RgbaImage a{2, 1, {10, 10, 10, 255, 10, 10, 10, 255}};
    RgbaImage b = a;
    // Green now differs by 14 - 10 = 4 in one pixel. A difference counts only when it is greater
    // than the tolerance, so 4 passes and 3 fails.
    b.at(1, 0)[1] = 14;
    EXPECT_TRUE(testing::ImagesMatch(a, b, "within_tolerance", 4));
    auto diff = testing::OutputFolder() / "beyond_tolerance.diff.png";
    // A diff image left by an earlier run would make the existence check below pass by itself.
    std::filesystem::remove(diff);
    auto result = testing::ImagesMatch(a, b, "beyond_tolerance", 3);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1 pixels differ"), std::string::npos) << result.message();
    ASSERT_TRUE(std::filesystem::exists(diff));
    RgbaImage d = ReadPng(diff.string());
    EXPECT_EQ(d.at(1, 0)[0], 255);
    // Matching pixels are darkened by integer division, 10 / 4 = 2, while the differing one is
    // painted red.
    EXPECT_EQ(d.at(0, 0)[0], 10 / 4);
}

}  // namespace
}  // namespace engine::gles
