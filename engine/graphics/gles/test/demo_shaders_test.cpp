// The demo's shaders: each pass compiles, reads the names of the shader contract it stands in for,
// and carries the pass tag its feature draws by; the mirror's stencil pass and the reflection stencil
// rule together show reflections only on mirrors.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/gles/engine_resources.h"
#include "engine/graphics/gles/gl_program.h"
#include "engine/graphics/gles/test/gles_fixture.h"
#include "engine/graphics/gles/test/replay_scene.h"
#include "engine/graphics/shader.h"

namespace engine::gles {
namespace {

using namespace testing;

// Without the environment variable the path is relative to the working directory, so the test must
// then run from the source root.
std::string ShaderFolder() {
    const char* source = std::getenv("VANDREL_SOURCE_DIR");
    return std::string(source ? source : ".") + "/examples/demo/shaders/";
}

// A file that cannot be opened gives an empty string, not an error; for a shader's JSON the parse
// in LoadDemoShader then throws.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shader as the build packs it: each pass's source file as its program.
std::shared_ptr<engine::Shader> LoadDemoShader(const std::string& file, const std::string& name) {
    nlohmann::json json = nlohmann::json::parse(Read(ShaderFolder() + file + ".shader.json"));
    for (auto& pass : json["passes"]) {
        // The program text takes the place of the file name, so ParseShader needs no access to the
        // shader folder.
        pass["program"] = Read(ShaderFolder() + pass["source"].get<std::string>());
        pass.erase("source");
    }
    std::string text = json.dump();
    return ParseShader(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

class DemoShaders : public GlesTest {};

// Builds each listed shader on the GL device and compares what the linked program reports with the
// case's names. Uniforms are looked up one by one, so a shader may have more than those listed;
// instance arrays and blocks are compared as whole lists, so an unlisted one fails.
TEST_F(DemoShaders, CompileAndReadTheContractNames) {
    struct Case {
        const char* file;
        const char* tag;  // the pass's LightMode tag ("Unlit" for an untagged pass)
        std::vector<std::string> uniforms;
        std::vector<std::string> instanceArrays;
        std::vector<std::string> blocks;
    };
    const Case cases[] = {
        {"unlit", "Unlit", {"_MainTex", "_Color"}, {}, {}},
        {"ground",
         "Unlit",
         {"_lightTexture", "_Mask", "_SecondMask", "_mirrorReflectionTexture", "_TerrainScreenSpaceNormalWS",
          "VandrelLightMatrixVP", "MaskMatrixVP", "SencondMaskMatrixVP"},
         {},
         {}},
        {"light", "VandrelLight", {"_Color", "_Intensity"}, {}, {}},
        {"mask_cell", "Unlit", {}, {"_Visibility", "_VisibilitySecond"}, {}},
        {"kawase_blur", "Unlit", {"_MainTex", "_offset"}, {}, {}},
        {"bokeh_blur", "Unlit", {"_MainTex", "_GoldenRot", "_Params"}, {}, {}},
        {"mirror_stencil", "PlanarReflectionStencil", {}, {}, {}},
        {"normal", "RenderNormal", {}, {}, {}},
        {"particle_fade", "Unlit", {"_boundsMin", "_boundsMax", "_TintColor"}, {}, {}},
        {"skinned", "Unlit", {"_Color"}, {}, {"BonesCBuffer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto shader = LoadDemoShader(c.file, c.file);
        // Fatal, since pass 0 is read next; it also ends the loop, so the cases after a failing
        // one are not run.
        ASSERT_EQ(shader->passCount(), 1);
        EXPECT_EQ(shader->pass(0).lightMode.name(), c.tag);
        std::unique_ptr<GlProgram> program;
        try {
            program = std::make_unique<GlProgram>(c.file, shader->pass(0).program);
        } catch (const GlesError& e) {
            FAIL() << e.what();
        }
        for (const auto& name : c.uniforms) EXPECT_TRUE(program->Find(name)) << name;
        std::vector<std::string> arrays, blocks;
        for (const auto& a : program->floatAttributes()) arrays.push_back(a.name);
        for (const auto& b : program->blocks()) blocks.push_back(b.name);
        // GL promises no order for attributes, so the names are sorted, and a case must list its
        // arrays sorted too: "_Visibility" before "_VisibilitySecond". Blocks are not sorted,
        // which is enough while a case names at most one.
        std::sort(arrays.begin(), arrays.end());
        EXPECT_EQ(arrays, c.instanceArrays);
        EXPECT_EQ(blocks, c.blocks);
    }
}

// The mirror pass's two draws: mirror surfaces through "PlanarReflectionStencil" (no override), then
// the reflected objects under the reflection stencil rule: reference 8, read mask 8, write mask 255,
// equal, keep on both faces.
TEST_F(DemoShaders, ReflectionsShowOnlyWhereAMirrorMarkedTheStencil) {
    GlesReplayer replayer(device());
    ResourceTranslator translator;
    auto mirror = LoadDemoShader("mirror_stencil", "Vandrel/MirrorStencil");
    auto unlit = LoadDemoShader("unlit", "Vandrel/Unlit");
    RenderStateBlock rule;
    // The mask limits the override to the stencil; the rest of the state still comes from the
    // unlit pass.
    rule.mask = RenderStateBlock::kStencil;
    rule.stencilState =
        StencilState::Both(CompareFunction::Equal, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep, 8, 255);
    // The test compares 8 & 8 with stencil & 8, so a pixel passes where that bit is set: a stencil
    // of 8 or 9 passes, 0 or 1 fails.
    rule.stencilReference = 8;

    replay::Draw surface =
        DrawOf(UnitQuad(), translator.Shader(*mirror), {0, 0, 0, 0}, {At(0, 0, 0, 2)}, "mirror");
    surface.material.state = DrawStateOf(mirror->pass(0).state);
    // At z -1 this quad is nearer to the camera at z -5 than the mirror at z 0, so the mirror's
    // depth cannot hide it and the stencil alone decides where it shows.
    replay::Draw reflected =
        DrawOf(UnitQuad(), translator.Shader(*unlit), {1, 1, 0, 1}, {At(0, 0, -1, 4)}, "reflected");
    reflected.material.state = DrawStateOf(unlit->pass(0).state, &rule);
    TargetRef target = TargetRef::OfRenderTexture(1, {32, 32, "ARGB32", 24, true, true});
    ReplayFrame frame;
    // The surface must come before the reflected quad, which tests the stencil the surface leaves
    // behind.
    frame.commands = {
        replay::SetTarget{target}, replay::Clear{true, true, true, {0, 0, 0, 1}},
        replay::SetViewProjection{ViewOf({0, 0, -5}), Matrix4x4::Ortho(0, 4, 0, 4, 0.3f, 10).glm()}, surface,
        reflected};
    auto report = replayer.Replay(frame);
    // The message is evaluated only when the assertion fails, so errors[0] is not read from an
    // empty list.
    ASSERT_TRUE(report.errors.empty()) << report.errors[0];
    RgbaImage image = replayer.ReadBack(target);
    // The projection spans 4 units over 32 pixels, 8 pixels a unit, and image rows count from the
    // top. Pixel (4, 28) is therefore at about (0.56, 0.44) in the world, and (20, 20) at about
    // (2.56, 1.44), past the mirror's right edge.
    EXPECT_EQ(image.at(4, 28)[0], 255) << "on the mirror (lower left half)";
    EXPECT_EQ(image.at(4, 28)[1], 255);
    EXPECT_EQ(image.at(28, 4)[0], 0) << "beside the mirror";
    EXPECT_EQ(image.at(20, 20)[0], 0) << "beside the mirror";
}

}  // namespace
}  // namespace engine::gles
