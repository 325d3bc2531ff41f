/*
 * Checks how engine objects become what the GL replayer takes: pass states, render texture
 * descriptors, meshes and textures. The first tests compare translated values in memory and need
 * no GL device. The caching test relies on upload counts: a translation is handed out again until
 * its mesh or texture is uploaded anew. The last test sends a texture the whole way, from the CPU
 * through a replayed blit to the screen and back into a Texture2D.
 */
#include "engine/graphics/gles/engine_resources.h"

#include <GLES3/gl3.h>

#include "engine/graphics/gles/test/gles_fixture.h"
#include "engine/graphics/gles/test/replay_scene.h"

namespace engine::gles {
namespace {

using namespace testing;

TEST(EngineResources, PassStateAndTheReflectionStencilOverride) {
    PassState pass;
    pass.cull = CullMode::Front;
    pass.zWrite = false;
    pass.zTest = CompareFunction::Always;
    pass.blend = BlendMode::Alpha;
    pass.stencil =
        StencilState::Both(CompareFunction::Always, StencilOp::Replace, StencilOp::Keep, StencilOp::Keep);
    pass.stencilReference = 8;
    DrawState own = DrawStateOf(pass);
    EXPECT_EQ(own.cull, DrawState::Cull::Front);
    EXPECT_FALSE(own.depthWrite);
    EXPECT_EQ(own.depthTest, static_cast<unsigned>(GL_ALWAYS));
    EXPECT_EQ(own.blend, DrawState::Blend::Alpha);
    // The stencil has to be on although its compare is Always, because GL writes nothing to the
    // stencil buffer, not even for Replace, while the test is disabled.
    EXPECT_TRUE(own.stencil);
    EXPECT_EQ(own.stencilReference, 8);
    EXPECT_EQ(own.front.pass, static_cast<unsigned>(GL_REPLACE));

    RenderStateBlock reflection;
    reflection.mask = RenderStateBlock::kStencil;
    reflection.stencilState =
        StencilState::Both(CompareFunction::Equal, StencilOp::Keep, StencilOp::Keep, StencilOp::Keep, 8, 255);
    reflection.stencilReference = 8;
    DrawState overridden = DrawStateOf(pass, &reflection);
    EXPECT_EQ(overridden.cull, DrawState::Cull::Front) << "only the stencil is overridden";
    EXPECT_EQ(overridden.stencilReadMask, 8);
    EXPECT_EQ(overridden.stencilWriteMask, 255);
    // StencilState::Both gives one rule for the two faces, so front and back must come out alike.
    for (const StencilFace& face : {overridden.front, overridden.back}) {
        EXPECT_EQ(face.compare, static_cast<unsigned>(GL_EQUAL));
        EXPECT_EQ(face.pass, static_cast<unsigned>(GL_KEEP));
        EXPECT_EQ(face.fail, static_cast<unsigned>(GL_KEEP));
        EXPECT_EQ(face.depthFail, static_cast<unsigned>(GL_KEEP));
    }
    // A block whose mask was never set overrides nothing, so the pass's own reference of 8 comes
    // through.
    RenderStateBlock nothing;
    EXPECT_EQ(DrawStateOf(pass, &nothing).stencilReference, 8);
}

// The Default format has to become a concrete name, since the target descriptor carries its format
// as text.
TEST(EngineResources, DescriptorsResolveTheDefaultFormatAndDepthOnly) {
    RenderTextureDescriptor d(640, 360, RenderTextureFormat::Default, 24);
    d.stencilBits = 8;
    d.filterMode = FilterMode::Point;
    TargetDescriptor t = DescriptorOf(d);
    EXPECT_EQ(t.format, "ARGB32");
    EXPECT_EQ(t.width, 640);
    EXPECT_EQ(t.depthBits, 24);
    EXPECT_TRUE(t.stencil);
    EXPECT_FALSE(t.bilinear);
    EXPECT_EQ(DescriptorOf(RenderTextureDescriptor(8, 8, RenderTextureFormat::Depth, 24)).format, "");
    EXPECT_EQ(DescriptorOf(RenderTextureDescriptor(8, 8, RenderTextureFormat::A2B10G10R10)).format,
              "A2B10G10R10");
}

TEST(EngineResources, TranslationsAreKeptUntilTheNextUpload) {
    ResourceTranslator translator;
    engine::Mesh mesh("quad");
    mesh.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    mesh.SetSubMeshCount(2);
    mesh.SetTriangles({0, 1, 2}, 0);
    mesh.SetTriangles({0, 2, 3}, 1);
    mesh.UploadMeshData(false);
    auto first = translator.Mesh(mesh);
    EXPECT_EQ(translator.Mesh(mesh), first);
    ASSERT_EQ(first->subMeshes.size(), 2u);
    // The submeshes share one index list: submesh 0 takes entries 0 to 2, so submesh 1 starts at
    // 3.
    EXPECT_EQ(first->subMeshes[1].firstIndex, 3u);
    EXPECT_EQ(first->indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // No vertex or index changes between the two uploads, so it is the upload itself that ends the
    // kept translation, not a difference in the data.
    mesh.UploadMeshData(true);
    auto second = translator.Mesh(mesh);
    EXPECT_NE(second, first);
    // The first translation is still read here, so the translator must make a new one and not
    // update the old one in place.
    EXPECT_EQ(second->uploadCount, first->uploadCount + 1);

    Texture2D texture(2, 2, TextureFormat::RGB24);
    texture.Apply();
    auto t1 = translator.Texture(texture);
    EXPECT_EQ(translator.Texture(texture), t1);
    EXPECT_EQ(t1->format, "RGB24");
    texture.Apply();
    EXPECT_EQ(translator.Texture(texture)->uploadCount, t1->uploadCount + 1);
}

class EngineResourcesGpu : public GlesTest {};

// A texture applied from the CPU, sampled by a draw, read back into a Texture2D with its rows the
// Texture2D way round.
TEST_F(EngineResourcesGpu, AppliedTexturesReplayAndReadBackIntoATexture2D) {
    GlesReplayer replayer(device());
    ResourceTranslator translator;
    Texture2D source(2, 2, TextureFormat::RGBA32);
    source.SetPixel(0, 0, Color(1, 0, 0, 1));  // bottom left
    source.SetPixel(1, 0, Color(0, 1, 0, 1));
    source.SetPixel(0, 1, Color(0, 0, 1, 1));  // top left
    source.SetPixel(1, 1, Color(1, 1, 1, 1));
    // Point filtering keeps the four colours from mixing when 2x2 texels are stretched over 4x4
    // pixels, which lets the checks below ask for exact values.
    source.SetFilterMode(FilterMode::Point);
    source.Apply();
    ReplayFrame frame;
    frame.screenWidth = frame.screenHeight = 4;
    frame.commands = {
        replay::Blit{TargetRef::OfTexture(translator.Texture(source)), TargetRef::Screen(), nullptr}};
    auto report = replayer.Replay(frame);
    ASSERT_TRUE(report.errors.empty()) << report.errors[0];
    auto read = ReadPixels(replayer, TargetRef::Screen(), "shot");
    ASSERT_EQ(read->width(), 4);
    EXPECT_EQ(read->name(), "shot");
    // Each texel covers a 2x2 block of the screen, so the corners (0, 0), (3, 0), (0, 3) and (3,
    // 3) show the four source texels, with y counted from the bottom as in SetPixel. The top right
    // is checked in red and blue, which tells white from the blue beside it and the red across
    // from it.
    EXPECT_EQ(read->GetPixel(0, 0).r, 1.0f);
    EXPECT_EQ(read->GetPixel(3, 0).g, 1.0f);
    EXPECT_EQ(read->GetPixel(0, 3).b, 1.0f);
    EXPECT_EQ(read->GetPixel(3, 3).r, 1.0f);
    EXPECT_EQ(read->GetPixel(3, 3).b, 1.0f);
    EXPECT_EQ(read->uploadCount(), 1) << "applied, so a replay can sample it";
}

}  // namespace
}  // namespace engine::gles
