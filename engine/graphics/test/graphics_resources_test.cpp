// Textures, meshes, sprites, shaders, materials, property blocks, globals and interned ids.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/shader.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"

namespace engine {
namespace {

// Gives the shader and material tests a shader with two passes that differ in name and light mode.
// The first pass leaves lightMode alone, so it shows the default tag. The caller must keep the
// returned pointer for as long as it wants Shader::Find to find the shader.
std::shared_ptr<Shader> TwoPassShader(bool instancing = true) {
    ShaderPass a;
    a.name = "Main";
    ShaderPass b;
    b.name = "Light";
    b.lightMode = ShaderTagId("VandrelLight");
    return Shader::Create("Test/TwoPass", {a, b}, RenderQueue::kGeometry, instancing);
}

// Stored channels come back rounded to a byte: 0.5 * 255 = 127.5 reads as 128/255 and 0.25 * 255 =
// 63.75 as 64/255. Channels that a format lacks read as constants: R8 gives green and blue 0 and
// alpha 1, while Alpha8 gives white with the stored alpha.
TEST(Texture2DTest, PixelsRoundTripPerFormat) {
    struct Case {
        TextureFormat format;
        Color written;
        Color read;
    };
    const Case cases[] = {
        {TextureFormat::RGBA32, {1, 0.5f, 0, 0.25f}, {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {TextureFormat::RGB24, {0.2f, 0.4f, 0.6f, 0.1f}, {51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1}},
        {TextureFormat::R8, {1, 1, 1, 0}, {1, 0, 0, 1}},
        {TextureFormat::Alpha8, {0, 0, 0, 0.5f}, {1, 1, 1, 128 / 255.0f}},
        {TextureFormat::RG16, {0.5f, 1, 1, 0}, {128 / 255.0f, 1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TextureFormatName(c.format));
        Texture2D t(3, 2, c.format);
        // Six pixels lie back to back without row padding, so RGB24 takes 18 bytes here although
        // its rows are 9 bytes long.
        EXPECT_EQ(t.GetRawTextureData().size(), 6u * BytesPerPixel(c.format));
        t.SetPixel(2, 1, c.written);
        EXPECT_EQ(t.GetPixel(2, 1), c.read);
        // Pixel (0, 0) was never written, so it must equal that of a fresh texture. A write to (2,
        // 1) that landed at the wrong offset could show here.
        EXPECT_EQ(t.GetPixel(0, 0), Texture2D(1, 1, c.format).GetPixel(0, 0));
    }
}

TEST(Texture2DTest, PixelXYLiesAtItsRowMajorOffsetFromTheBottomRow) {
    Texture2D t(3, 2, TextureFormat::RGBA32);
    t.SetPixel(1, 1, Color(1, 0, 0, 0));
    // Row 1 starts after 3 pixels, so (1, 1) is pixel 4 and its red byte is number 16.
    EXPECT_EQ(t.GetRawTextureData()[(1 + 1 * 3) * 4], 255);
    // Coordinates outside are clamped to the edge.
    EXPECT_EQ(t.GetPixel(1, 7), Color(1, 0, 0, 0));
}

TEST(Texture2DTest, ApplyCountsUploadsAndKeepsWhatTheDeviceHolds) {
    Texture2D t(2, 2, TextureFormat::RGBA32, true);
    EXPECT_EQ(t.uploadCount(), 0);
    // Before the first Apply the device copy is null, not an empty buffer, so a reader must check
    // the pointer.
    EXPECT_EQ(t.uploadedPixels(), nullptr);
    t.SetPixel(0, 0, Color(1, 0, 0, 1));
    t.Apply(false);
    t.SetPixel(0, 0, Color(0, 1, 0, 1));  // after the upload: the device copy keeps red
    EXPECT_EQ(t.uploadCount(), 1);
    EXPECT_FALSE(t.lastUploadUpdatedMipmaps());
    // Bytes 0 and 1 are red and green of pixel (0, 0). They still hold 255 and 0, which shows that
    // Apply copied the pixels and does not refer to the CPU array.
    EXPECT_EQ((*t.uploadedPixels())[0], 255);
    EXPECT_EQ((*t.uploadedPixels())[1], 0);
    // The second argument gives up the CPU copy after the upload. The green written since the
    // first Apply still reaches the device, but from here on GetPixel and a further Apply throw.
    t.Apply(true, true);
    EXPECT_EQ(t.uploadCount(), 2);
    EXPECT_TRUE(t.lastUploadUpdatedMipmaps());
    EXPECT_FALSE(t.isReadable());
    EXPECT_EQ((*t.uploadedPixels())[1], 255);
    EXPECT_THROW(t.GetPixel(0, 0), std::logic_error);
    EXPECT_THROW(t.Apply(), std::logic_error);
}

TEST(Texture2DTest, RefusesBadSizesAndMismatchedPixels) {
    EXPECT_THROW(Texture2D(0, 4), std::invalid_argument);
    EXPECT_THROW(Texture2D(4, Texture::kMaxSize + 1), std::invalid_argument);
    // Four RGB24 pixels need 12 bytes, so 11 are refused.
    EXPECT_THROW(Texture2D(2, 2, TextureFormat::RGB24, std::vector<std::uint8_t>(11), "x"), std::invalid_argument);
    Texture2D t(2, 1, TextureFormat::RGB24, std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}, "x");
    // The second pixel takes bytes 4 to 6. RGB24 stores no alpha, so it reads as 255.
    EXPECT_EQ(t.GetPixels32()[1], (Color32{4, 5, 6, 255}));
    // The texture has two pixels and one colour is given; the count must match.
    EXPECT_THROW(t.SetPixels32({Color32{}}), std::invalid_argument);
}

TEST(RenderTextureTest, DescriptorsResolveAndRefuseImpossibleBuffers) {
    RenderTextureDescriptor d(640, 360, RenderTextureFormat::Default, 24);
    d.stencilBits = 8;
    RenderTexture rt(d, "rt");
    // Default is resolved on construction, so format() reports the concrete format and not the one
    // asked for.
    EXPECT_EQ(rt.format(), RenderTextureFormat::ARGB32);
    EXPECT_EQ(rt.width(), 640);
    EXPECT_EQ(rt.descriptor().depthBufferBits, 24);

    struct Bad {
        int w, h, depth, stencil;
    };
    // Each case breaks one rule: a width of zero, a depth of 12 bits, a stencil beside a 16-bit
    // depth buffer, and a stencil with no depth buffer at all.
    for (const Bad b : {Bad{0, 10, 0, 0}, Bad{10, 10, 12, 0}, Bad{10, 10, 16, 8}, Bad{10, 10, 0, 8}}) {
        RenderTextureDescriptor bad(b.w, b.h, RenderTextureFormat::R8, b.depth);
        bad.stencilBits = b.stencil;
        // The braces matter: RenderTexture(bad) as a statement would declare a new variable named
        // bad and never construct from the descriptor.
        EXPECT_THROW(RenderTexture{bad}, std::invalid_argument) << b.w << " " << b.depth << " " << b.stencil;
    }
}

TEST(MeshTest, BuildsSubMeshesAndBounds) {
    Mesh mesh("quad");
    mesh.SetVertices({{-1, 0, -2}, {-1, 0, 2}, {1, 0, 2}, {1, 3, -2}});
    mesh.SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    // The count must grow before sub-mesh 1 is filled, since SetTriangles refuses a sub-mesh index
    // that does not exist yet.
    mesh.SetSubMeshCount(2);
    mesh.SetTriangles({0, 1, 2}, 0);
    mesh.SetTriangles({0, 2, 3}, 1);
    EXPECT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.GetTriangles(1), (std::vector<std::int32_t>{0, 2, 3}));
    // The bounds follow from the vertices with no separate call. The last vertex alone raises the
    // top to y = 3.
    EXPECT_EQ(mesh.bounds().min(), Vector3(-1, 0, -2));
    EXPECT_EQ(mesh.bounds().max(), Vector3(1, 3, 2));
}

TEST(MeshTest, RefusesIndicesOutOfRangeAndCountsThatDoNotMatch) {
    Mesh mesh("m");
    mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // Three vertices allow the indices 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(mesh.SetTriangles({0, 1, 3}), std::invalid_argument);
    EXPECT_THROW(mesh.SetTriangles({0, 1, -1}), std::invalid_argument);
    // Two indices make no whole triangle.
    EXPECT_THROW(mesh.SetTriangles({0, 1}), std::invalid_argument);
    // A new mesh has one sub-mesh, so index 1 does not exist.
    EXPECT_THROW(mesh.SetTriangles({0, 1, 2}, 1), std::invalid_argument);
    EXPECT_THROW(mesh.SetNormals({{0, 1, 0}}), std::invalid_argument);
    mesh.SetTriangles({0, 1, 2});
    // Fewer vertices than the triangles use: the triangles go rather than dangle.
    mesh.SetVertices({{0, 0, 0}});
    EXPECT_TRUE(mesh.GetTriangles(0).empty());
}

TEST(MeshTest, UploadWithoutCpuCopyKeepsTheDeviceData) {
    Mesh mesh("m");
    mesh.SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    mesh.SetTriangles({0, 1, 2});
    mesh.UploadMeshData(false);
    EXPECT_TRUE(mesh.isReadable());
    // Passing true drops the CPU arrays. Vertex count, sub-mesh count, bounds and the uploaded
    // data must still answer afterwards.
    mesh.UploadMeshData(true);
    EXPECT_EQ(mesh.uploadCount(), 2);
    EXPECT_FALSE(mesh.isReadable());
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_EQ(mesh.subMeshCount(), 1);
    EXPECT_EQ(mesh.bounds().max(), Vector3(2, 2, 0));
    EXPECT_EQ(mesh.uploadedData()->subMeshes[0], (std::vector<std::int32_t>{0, 1, 2}));
    // The accessors differ once the CPU copy is gone: vertices() returns an empty list, while
    // GetTriangles and SetVertices throw.
    EXPECT_TRUE(mesh.vertices().empty());
    EXPECT_THROW(mesh.GetTriangles(0), std::logic_error);
    EXPECT_THROW(mesh.SetVertices({}), std::logic_error);
}

TEST(SpriteTest, PivotIsKeptInPixelsAndTheRectangleMustLieInTheTexture) {
    auto tex = std::make_shared<Texture2D>(64, 32);
    auto sprite = Sprite::Create(tex, Rect(16, 0, 32, 16), Vector2(0.5f, 0.25f), 50, 1, SpriteMeshType::FullRect,
                                 Vector4(1, 2, 3, 4));
    // The pivot comes in as a fraction of the rectangle and is kept in pixels from the rectangle's
    // own corner: 0.5 * 32 = 16 and 0.25 * 16 = 4. The rectangle's offset of 16 in the texture is
    // not added.
    EXPECT_EQ(sprite->pivot(), Vector2(16, 4));
    EXPECT_EQ(sprite->texture(), tex);
    EXPECT_EQ(sprite->border(), Vector4(1, 2, 3, 4));
    // The right edge would be 40 + 32 = 72, beyond the texture's width of 64.
    EXPECT_THROW(Sprite::Create(tex, Rect(40, 0, 32, 16), {}), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(nullptr, Rect(0, 0, 1, 1), {}), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(tex, Rect(0, 0, 1, 1), {}, 0), std::invalid_argument);
}

TEST(ShaderTest, PassesTagsQueueAndFind) {
    auto shader = TwoPassShader();
    EXPECT_EQ(shader->passCount(), 2);
    EXPECT_EQ(shader->pass(0).lightMode, PassTags::DefaultUnlit());
    EXPECT_EQ(shader->FindPassByTag(ShaderTagId("VandrelLight")), 1);
    EXPECT_EQ(shader->FindPassByTag(PassTags::Forward()), -1);
    EXPECT_EQ(shader->FindPass("Light"), 1);
    EXPECT_TRUE(shader->supportsInstancing());
    EXPECT_EQ(Shader::Find("Test/TwoPass"), shader);
    // Find does not keep a shader alive: once the last owner lets go, the name leads to null.
    shader.reset();
    EXPECT_EQ(Shader::Find("Test/TwoPass"), nullptr);
    EXPECT_THROW(Shader("empty", {}), std::invalid_argument);
}

TEST(MaterialTest, ValuesByIdOrNameAndInstancesOfTheirOwn) {
    auto material = std::make_shared<Material>(TwoPassShader(), "Ground");
    EXPECT_EQ(material->passCount(), 2);
    EXPECT_EQ(material->renderQueue(), RenderQueue::kGeometry);
    material->SetRenderQueue(3000);
    material->SetFloat("_Glossiness", 0.5f);
    material->SetColor("_TintColor", Color(1, 0, 0, 0.8f));
    material->SetVector(PropertyToID("_Params"), Vector4(32, 1, 0, 0));
    material->SetMatrix("_M", Matrix4x4::Translate({1, 2, 3}));
    material->SetFloatArray("_Visibility", {0, 0.5f, 1});
    auto texture = std::make_shared<Texture2D>(1, 1);
    material->SetTexture("_MainTex", texture);
    material->SetEnableInstancing(true);

    // The copy takes over values, queue and the instancing flag, but gets its own id and a name
    // with a suffix.
    Material instance(*material);
    EXPECT_EQ(instance.name(), "Ground (Instance)");
    EXPECT_NE(instance.instanceId(), material->instanceId());
    // Writing to the copy must leave the source's colour as it was.
    instance.SetColor("_TintColor", Color(0, 1, 0, 1));
    EXPECT_EQ(material->GetColor("_TintColor"), Color(1, 0, 0, 0.8f));
    EXPECT_EQ(instance.GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(instance.renderQueue(), 3000);
    EXPECT_TRUE(instance.enableInstancing());
    // The texture itself is shared: both materials refer to the same object.
    EXPECT_EQ(instance.GetTexture("_MainTex").texture, texture);
    EXPECT_EQ(instance.GetFloatArray(PropertyToID("_Visibility")), (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(instance.GetMatrix("_M"), Matrix4x4::Translate({1, 2, 3}));
    // Absent or of another kind: the neutral value.
    EXPECT_EQ(instance.GetFloat("_Missing"), 0.0f);
    // The name exists but holds a colour. Reading it as a float gives 0 and does not throw.
    EXPECT_EQ(instance.GetFloat("_TintColor"), 0.0f);
    EXPECT_EQ(instance.GetMatrix("_Missing"), Matrix4x4::identity());
    EXPECT_THROW(Material(nullptr), std::invalid_argument);
}

TEST(PropertySheetTest, SnapshotsKeepTheValuesOfTheirMoment) {
    MaterialPropertyBlock block;
    EXPECT_TRUE(block.isEmpty());
    block.SetFloatArray("_Visibility", {1, 2});
    // A snapshot must stay as it is when the block later replaces an array, adds a property or is
    // cleared.
    const auto before = block.properties().Snapshot();
    block.SetFloatArray("_Visibility", {3});
    block.SetFloat("_offset", 1.5f);
    const auto after = block.properties().Snapshot();
    ASSERT_EQ(before->size(), 1u);
    EXPECT_EQ(std::get<std::vector<float>>(before->front().second), (std::vector<float>{1, 2}));
    EXPECT_EQ(after->size(), 2u);
    block.Clear();
    EXPECT_TRUE(block.isEmpty());
    EXPECT_EQ(after->size(), 2u);
}

TEST(ShaderGlobalsTest, GlobalsByKindWithNeutralFallbacks) {
    // Globals belong to the whole process, so the test clears them first to be free of earlier
    // values and again at its end to leave none behind.
    Shader::ResetGlobals();
    const int offset = PropertyToID("_offset");
    Shader::SetGlobalFloat(offset, 1.5f);
    Shader::SetGlobalMatrix(PropertyToID("MaskMatrixVP"), Matrix4x4::Scale({2, 2, 2}));
    Shader::SetGlobalTexture(PropertyToID("_Mask"), RenderTargetIdentifier("maskRenderTarget"));
    EXPECT_EQ(Shader::GetGlobalFloat(offset), 1.5f);
    EXPECT_EQ(Shader::GetGlobalMatrix(PropertyToID("MaskMatrixVP")), Matrix4x4::Scale({2, 2, 2}));
    // A target given by name is kept as the interned id of that name.
    EXPECT_EQ(Shader::GetGlobalTexture(PropertyToID("_Mask")).nameId, PropertyToID("maskRenderTarget"));
    EXPECT_EQ(Shader::GetGlobalMatrix(PropertyToID("_Unset")), Matrix4x4::identity());
    Shader::ResetGlobals();
    EXPECT_EQ(Shader::GetGlobalFloat(offset), 0.0f);
}

TEST(ShaderIdsTest, NamesInternToStableIdsAndBack) {
    const int a = PropertyToID("_lightTexture");
    EXPECT_EQ(PropertyToID("_lightTexture"), a);
    // Names are case-sensitive: a different capital gives a different id.
    EXPECT_NE(PropertyToID("_LightTexture"), a);
    EXPECT_EQ(PropertyName(a), "_lightTexture");
    // Id 0 maps back to an empty name instead of failing.
    EXPECT_EQ(PropertyName(0), "");
    EXPECT_EQ(ShaderTagId("RenderNormal"), ShaderTagId("RenderNormal"));
    EXPECT_EQ(ShaderTagId("RenderNormal").name(), "RenderNormal");
    EXPECT_FALSE(ShaderTagId().valid());
}

}  // namespace
}  // namespace engine
