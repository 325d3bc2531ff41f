// Bundles that carry textures, meshes, shaders, materials and renderer data: every type read back as
// written, and hostile entries refused with a message.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "engine/graphics/graphics_assets.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/shader.h"
#include "engine/json_reader.h"
#include "engine/log.h"

namespace engine {
namespace {

// The copy has no terminating zero, so an entry is exactly as long as its text.
std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// A PNG chunk with its length and CRC.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    // PNG stores its integers with the highest byte first: 13 is written as 0, 0, 0, 13.
    auto be32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    // The length counts the data alone, without the type or the CRC.
    be32(static_cast<std::uint32_t>(data.size()));
    // Type and data are joined first because the CRC runs over both, but not over the length.
    // `type` must hold at least four characters.
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// An RGB PNG whose header states width x height but whose image data holds rows for dataRows rows of
// dataWidth pixels.
std::vector<std::uint8_t> RgbPng(std::uint32_t width, std::uint32_t height, std::uint32_t dataWidth,
                                 std::uint32_t dataRows) {
    // The signature that every PNG file begins with.
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    for (std::uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<std::uint8_t>(v >> s));
    // Eight bits a channel, colour type 2 for RGB, then the standard compression and filter
    // methods and no interlacing.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    std::vector<std::uint8_t> raw;
    // Size and data are separate parameters so that a test can make them disagree. RgbPng(4, 4, 4,
    // 1) states 4 rows, which need 4 * (1 + 4 * 3) = 52 bytes, but packs a single row of 13.
    for (std::uint32_t y = 0; y < dataRows; ++y) {
        // Each PNG row starts with the number of its filter; 0 leaves the bytes as they are.
        raw.push_back(0);
        for (std::uint32_t x = 0; x < dataWidth; ++x) raw.insert(raw.end(), {200, 100, 50});
    }
    // compress() takes the room available in `size` and leaves the length used there, so the
    // buffer starts at the worst case and is cut to fit afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> idat(size);
    compress(idat.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    idat.resize(size);
    Chunk(out, "IDAT", idat);
    Chunk(out, "IEND", {});
    return out;
}

// The bytes of address space the process holds now.
std::size_t AddressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel writes a line such as "VmSize:  2048 kB". Past the seven characters of the
        // label, stoull skips the blanks and stops at the unit, so this gives 2048 * 1024 =
        // 2097152.
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    }
    // Reached when the file or the line is not there, as on systems without /proc.
    return 0;
}

// Collects the error messages logged during a test. Each test starts with an empty list, but cases
// within one test share it and have to clear it themselves.
class GraphicsBundleTest : public ::testing::Test {
  protected:
    GraphicsBundleTest() {
        Logger::SetMainThread();
        logId = Logger::AddCallback([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) errors.push_back(m);
        });
    }
    // The callback holds `this`, so it must go before the fixture does, or a later message would
    // be pushed into a vector that no longer exists.
    ~GraphicsBundleTest() override { Logger::RemoveCallback(logId); }

    // Gives null when the bundle is refused; the reason is then in `errors`.
    std::shared_ptr<AssetBundle> Open(const std::vector<BundleAssetSource>& assets) {
        const auto bytes = BuildBundle(assets);
        return AssetBundle::LoadFromMemory(bytes.data(), bytes.size(), "graphics.orvex3d");
    }
    // The cast makes the result null when the asset is of another class than T, so a caller that
    // goes on to use it asserts it first or relies on the entry being there.
    template <class T>
    std::shared_ptr<T> Load(AssetBundle& bundle, const char* name, AssetType type) {
        return std::dynamic_pointer_cast<T>(bundle.LoadAsset(name, type));
    }

    std::vector<std::string> errors;
    int logId = 0;
};

// Writes one bundle whose entries refer to each other by name and reads them all back. Ground
// names the shader Test/Bundled and the texture Rgba, and Renderer names Ground. The checks
// compare pointers, so a reference has to lead to the very asset that loading by name returns, not
// to a copy.
TEST_F(GraphicsBundleTest, EveryTypeReadsBackAsWritten) {
    // Width and height differ and the coloured pixels sit in opposite corners, so flipped rows or
    // swapped sizes would change the bytes compared below.
    Texture2D rgba(3, 2, TextureFormat::RGBA32);
    rgba.SetPixel(0, 0, Color(1, 0, 0, 1));
    rgba.SetPixel(2, 1, Color(0, 0, 1, 0.5f));
    Texture2D grey(2, 2, TextureFormat::R8);
    grey.SetPixel(1, 0, Color(0.6f, 0, 0, 1));
    Texture2D rgb(1, 3, TextureFormat::RGB24);
    rgb.SetPixel(0, 2, Color(0.2f, 0.4f, 0.6f, 1));

    // The stencil gives no writeMask and no fail operations, and the second pass has no state at
    // all, so the loader's defaults are exercised as well.
    const std::string shader = R"({"renderQueue": 2450, "instancing": true, "passes": [
        {"name": "Main", "tags": {"LightMode": "Forward", "Queue": "x"}, "cull": "Front", "zWrite": false,
         "blend": "Alpha", "stencil": {"ref": 8, "readMask": 8, "comp": "Equal", "pass": "Replace"},
         "program": "void main() {}"},
        {"name": "Light", "tags": {"LightMode": "VandrelLight"}}]})";
    const std::string material = R"({"shader": "Test/Bundled", "renderQueue": 3000, "instancing": true,
        "floats": {"_offset": 1.5}, "vectors": {"_Params": [32, 1, 0.5, 0.25]},
        "colors": {"_TintColor": [1, 0, 0, 0.8]},
        "matrices": {"_M": [1,0,0,0, 0,1,0,0, 0,0,1,0, 4,5,6,1]},
        "floatArrays": {"_Visibility": [0, 0.5, 1]}, "textures": {"_MainTex": "Rgba"}})";
    // Vertices, normals and uv are flat lists: 12 numbers make 4 vertices, and 8 numbers make 4 uv
    // pairs. Each inner list of subMeshes holds the indices of one submesh.
    const std::string mesh = R"({"vertices": [-1,0,-1, -1,0,1, 1,0,1, 1,2,-1], "normals": [0,1,0, 0,1,0, 0,1,0, 0,1,0],
        "uv": [0,0, 0,1, 1,1, 1,0], "subMeshes": [[0,1,2], [0,2,3]]})";
    // The second feature leaves out its name, settings and materials, which are all optional;
    // `type` is the one key a feature must have.
    const std::string renderer = R"({"features": [
        {"type": "MaskRender", "name": "Mask", "settings": {"renderPassEvent": 250, "maskMeshMultiplier": 2},
         "materials": {"maskMaterial": "Ground"}},
        {"type": "KawaseBlur", "active": false}]})";

    const auto bundle = Open({{"Rgba", AssetType::Texture2D, EncodePng(rgba)},
                              {"Grey", AssetType::Texture2D, EncodePng(grey)},
                              {"Rgb", AssetType::Texture2D, EncodePng(rgb)},
                              {"Test/Bundled", AssetType::Shader, Bytes(shader)},
                              {"Ground", AssetType::Material, Bytes(material)},
                              {"Quad", AssetType::Mesh, Bytes(mesh)},
                              {"Renderer", AssetType::RendererData, Bytes(renderer)}});
    // The message is picked with a test for emptiness, as back() on an empty vector is undefined.
    ASSERT_TRUE(bundle) << (errors.empty() ? "" : errors.back());

    const auto t = Load<Texture2D>(*bundle, "Rgba", AssetType::Texture2D);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->format(), TextureFormat::RGBA32);
    EXPECT_EQ(t->GetRawTextureData(), rgba.GetRawTextureData());
    // Loading uploads the pixels once; a second upload would mean the loader applies the texture
    // twice.
    EXPECT_EQ(t->uploadCount(), 1);
    const auto g = Load<Texture2D>(*bundle, "Grey", AssetType::Texture2D);
    EXPECT_EQ(g->format(), TextureFormat::R8);
    EXPECT_EQ(g->GetRawTextureData(), grey.GetRawTextureData());
    const auto c = Load<Texture2D>(*bundle, "Rgb", AssetType::Texture2D);
    EXPECT_EQ(c->format(), TextureFormat::RGB24);
    EXPECT_EQ(c->GetRawTextureData(), rgb.GetRawTextureData());

    const auto s = Load<Shader>(*bundle, "Test/Bundled", AssetType::Shader);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->renderQueue(), 2450);
    EXPECT_TRUE(s->supportsInstancing());
    ASSERT_EQ(s->passCount(), 2);
    // LightMode becomes a field of its own, while a tag such as Queue is kept as plain text in the
    // map.
    EXPECT_EQ(s->pass(0).lightMode, PassTags::Forward());
    EXPECT_EQ(s->pass(0).tags.at("Queue"), "x");
    EXPECT_EQ(s->pass(0).state.cull, CullMode::Front);
    EXPECT_FALSE(s->pass(0).state.zWrite);
    EXPECT_EQ(s->pass(0).state.blend, BlendMode::Alpha);
    // The Keep operations and the write mask of 255 do not come from the JSON: they are what the
    // loader fills in for keys left out. The 8 is the readMask that was given.
    EXPECT_EQ(s->pass(0).state.stencil, StencilState::Both(CompareFunction::Equal, StencilOp::Replace,
                                                           StencilOp::Keep, StencilOp::Keep, 8, 255));
    EXPECT_EQ(s->pass(0).state.stencilReference, 8);
    EXPECT_EQ(s->pass(0).program, "void main() {}");
    EXPECT_EQ(s->FindPassByTag(ShaderTagId("VandrelLight")), 1);

    const auto m = Load<Material>(*bundle, "Ground", AssetType::Material);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->shader(), s);
    EXPECT_EQ(m->renderQueue(), 3000);
    EXPECT_TRUE(m->enableInstancing());
    EXPECT_EQ(m->GetFloat("_offset"), 1.5f);
    EXPECT_EQ(m->GetVector("_Params"), Vector4(32, 1, 0.5f, 0.25f));
    EXPECT_EQ(m->GetColor("_TintColor"), Color(1, 0, 0, 0.8f));
    // The 16 numbers run column by column, so 4, 5, 6 at places 12 to 14 are the translation. Read
    // row by row they would land in the bottom row and this would fail.
    EXPECT_EQ(m->GetMatrix("_M"), Matrix4x4::Translate({4, 5, 6}));
    EXPECT_EQ(m->GetFloatArray("_Visibility"), (std::vector<float>{0, 0.5f, 1}));
    EXPECT_EQ(m->GetTexture("_MainTex").texture, t);

    const auto q = Load<Mesh>(*bundle, "Quad", AssetType::Mesh);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->vertexCount(), 4);
    EXPECT_EQ(q->subMeshCount(), 2);
    EXPECT_EQ(q->GetTriangles(1), (std::vector<std::int32_t>{0, 2, 3}));
    EXPECT_EQ(q->normals()[3], Vector3(0, 1, 0));
    EXPECT_EQ(q->uv()[2], Vector2(1, 1));
    // The corner is taken for each axis apart: y = 2 comes from the last vertex, whose z is -1,
    // while z = 1 comes from the two in the middle.
    EXPECT_EQ(q->bounds().max(), Vector3(1, 2, 1));
    EXPECT_EQ(q->uploadCount(), 1);

    const auto r = Load<RendererData>(*bundle, "Renderer", AssetType::RendererData);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->features().size(), 2u);
    EXPECT_EQ(r->features()[0].type, "MaskRender");
    EXPECT_EQ(r->features()[0].name, "Mask");
    EXPECT_EQ(r->features()[0].settings.at("maskMeshMultiplier").get<float>(), 2.0f);
    EXPECT_EQ(r->features()[0].MaterialOf("maskMaterial"), m);
    // A feature without a name takes its type as its name.
    EXPECT_EQ(r->features()[1].name, "KawaseBlur");
    EXPECT_FALSE(r->features()[1].active);
    bundle->Unload(true);
}

// Every entry here must turn away the whole bundle and log exactly one error. The expected text is
// a part of that message, so what surrounds it may change without touching the table.
TEST_F(GraphicsBundleTest, HostileEntriesAreRefusedWithTheReason) {
    const std::string unlit = R"({"passes": [{"name": "Main"}]})";
    // The entries of one bundle and a piece of the error that opening it must log.
    struct Case {
        const char* what;
        std::vector<BundleAssetSource> assets;
        const char* message;
    };
    // The numbers sit just past a rule where they can: three vertices allow the indices 0 to 2, so
    // 3 is the first one out of range, and two indices are one short of a triangle. The huge PNG
    // states 60000 * 60000 * 3 = 10.8 billion bytes of pixels over a body of one pixel, so its
    // stated size must not be taken as an amount to allocate.
    const Case cases[] = {
        {"PNG whose rows stop short of its stated height",
         {{"T", AssetType::Texture2D, RgbPng(4, 4, 4, 1)}},
         "texture T: damaged PNG"},
        {"PNG that states a huge size over a tiny body",
         {{"T", AssetType::Texture2D, RgbPng(60000, 60000, 1, 1)}},
         "larger than a texture may be"},
        {"not a PNG", {{"T", AssetType::Texture2D, Bytes("GIF89a")}}, "texture T: not a PNG"},
        {"mesh index out of range",
         {{"M", AssetType::Mesh, Bytes(R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0,1,3]})")}},
         "the index 3, out of range for 3 vertices"},
        {"negative mesh index",
         {{"M", AssetType::Mesh, Bytes(R"({"vertices": [0,0,0], "triangles": [0,0,-1]})")}},
         "out of range"},
        {"mesh with broken triangles",
         {{"M", AssetType::Mesh, Bytes(R"({"vertices": [0,0,0, 1,0,0], "triangles": [0,1]})")}},
         "not whole triangles"},
        {"mesh with a normal count that differs",
         {{"M", AssetType::Mesh, Bytes(R"({"vertices": [0,0,0, 1,0,0], "normals": [0,1,0]})")}},
         "1 normals for 2 vertices"},
        {"shader without passes", {{"S", AssetType::Shader, Bytes(R"({"passes": []})")}}, "shader S has no passes"},
        {"shader with no pass list", {{"S", AssetType::Shader, Bytes(R"({"renderQueue": 2000})")}}, "has no passes"},
        {"shader with an unknown blend",
         {{"S", AssetType::Shader, Bytes(R"({"passes": [{"blend": "Glow"}]})")}},
         "unknown blend"},
        {"material of a shader that is not loaded",
         {{"X", AssetType::Material, Bytes(R"({"shader": "Nowhere/Shader"})")}},
         "uses the shader 'Nowhere/Shader', which is not loaded"},
        {"material naming a texture the bundle lacks",
         {{"S", AssetType::Shader, Bytes(unlit)},
          {"X", AssetType::Material, Bytes(R"({"shader": "S", "textures": {"_MainTex": "Missing"}})")}},
         "refers to the Texture2D 'Missing'"},
        {"renderer data naming a material the bundle lacks",
         {{"R", AssetType::RendererData,
           Bytes(R"({"features": [{"type": "OutBorder", "materials": {"mapMaterial": "Map"}}]})")}},
         "refers to the Material 'Map'"},
        {"renderer feature without a type", {{"R", AssetType::RendererData, Bytes(R"({"features": [{}]})")}}, "has no type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        EXPECT_FALSE(Open(c.assets));
        // One error and no more: a refusal must not be followed by messages about entries that
        // depend on the refused one. The check also guards errors[0].
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
}

// The assets of a bundle: a plain shader S (unless the entry is S itself) and the entry `pattern`, with
// the value written in place of "%".
std::vector<BundleAssetSource> WithValue(AssetType type, const char* name, const std::string& pattern,
                                         const std::string& value) {
    // The pattern must contain a "%", since replace() throws std::out_of_range when find() comes
    // back empty-handed.
    std::string entry = pattern;
    // The value goes in without quotes, so the caller decides its JSON type: 5 is a number, true a
    // boolean, and a string brings its own quotes.
    entry.replace(entry.find('%'), 1, value);
    std::vector<BundleAssetSource> assets;
    // The material patterns name S as their shader, so without it they would be refused for that
    // and not for the number under test. One empty pass is enough for a shader to load.
    if (type != AssetType::Shader) assets.push_back({"S", AssetType::Shader, Bytes(R"({"passes": [{}]})")});
    assets.push_back({name, type, Bytes(entry)});
    return assets;
}

// Every number field at its limits, one past them, 2^32 past them, and at values JSON carries that the
// field cannot hold: what fits loads as written, all else is refused with the field's name (never
// wrapped, never converted out of range).
TEST_F(GraphicsBundleTest, NumbersOutsideTheirFieldsRangeAreRefusedByName) {
    const auto shader = [this](AssetBundle& b) { return Load<Shader>(b, "S", AssetType::Shader); };
    const auto material = [this](AssetBundle& b) { return Load<Material>(b, "M", AssetType::Material); };
    // A whole-number field: the name its errors use, its inclusive limits, the entry that carries
    // it and how to read it back from the loaded bundle.
    struct Whole {
        const char* field;
        std::int64_t min, max;
        AssetType type;
        const char* name;
        const char* pattern;
        std::function<std::int64_t(AssetBundle&)> read;
        // What `read` gives after `min` was written. It equals min except for the material's
        // queue: there -1 hands over to shader S, which states no queue, and the default kGeometry
        // comes back.
        std::int64_t minReadsAs;
    };
    const Whole wholes[] = {
        {"shader S renderQueue", 0, 5000, AssetType::Shader, "S", R"({"renderQueue": %, "passes": [{}]})",
         [&](AssetBundle& b) { return shader(b)->renderQueue(); }, 0},
        {"shader S pass 0 stencil ref", 0, 255, AssetType::Shader, "S",
         R"({"passes": [{"stencil": {"ref": %}}]})",
         [&](AssetBundle& b) { return shader(b)->pass(0).state.stencilReference; }, 0},
        {"shader S pass 0 stencil readMask", 0, 255, AssetType::Shader, "S",
         R"({"passes": [{"stencil": {"readMask": %}}]})",
         [&](AssetBundle& b) { return shader(b)->pass(0).state.stencil.readMask; }, 0},
        {"shader S pass 0 stencil writeMask", 0, 255, AssetType::Shader, "S",
         R"({"passes": [{"stencil": {"writeMask": %}}]})",
         [&](AssetBundle& b) { return shader(b)->pass(0).state.stencil.writeMask; }, 0},
        // -1 leaves the queue to the shader.
        {"material M renderQueue", -1, 5000, AssetType::Material, "M", R"({"shader": "S", "renderQueue": %})",
         [&](AssetBundle& b) { return material(b)->renderQueue(); }, RenderQueue::kGeometry},
    };
    // Added to a limit, this gives a number whose low 32 bits are the limit again: 5000 +
    // 4294967296 = 4294972296, which a cast to 32 bits turns back into 5000. The shift is done in
    // 64 bits, as shifting a 32-bit int by 32 is undefined.
    const std::int64_t wrap = std::int64_t{1} << 32;
    for (const Whole& w : wholes) {
        SCOPED_TRACE(w.field);
        // Both limits are part of the range, and a whole number written with a fraction of zero,
        // such as 5000.0, counts as whole.
        const std::pair<std::string, std::int64_t> fits[] = {{std::to_string(w.min), w.minReadsAs},
                                                             {std::to_string(w.max), w.max},
                                                             {std::to_string(w.max) + ".0", w.max}};
        for (const auto& [text, value] : fits) {
            errors.clear();
            const auto bundle = Open(WithValue(w.type, w.name, w.pattern, text));
            ASSERT_TRUE(bundle) << text << ": " << (errors.empty() ? "" : errors[0]);
            EXPECT_EQ(w.read(*bundle), value) << text;
            bundle->Unload(true);
        }
        // For the range 0 to 5000 the first four are -1, 5001, 4294972296 and -4294967296. 3e35 is
        // past even 64 bits, 0.5 would pass as 0 if it were cut off, and the last two are a string
        // and a boolean.
        const std::string refused[] = {std::to_string(w.min - 1),
                                       std::to_string(w.max + 1),
                                       std::to_string(w.max + wrap),
                                       std::to_string(w.min - wrap),
                                       "3e35",
                                       "-3e35",
                                       "0.5",
                                       R"("NaN")",
                                       "true"};
        // The message must give the field and both limits, so that whoever wrote the entry can
        // mend it without knowing the loader.
        const std::string reason = w.field + std::string(" must be a whole number from ") +
                                   std::to_string(w.min) + " to " + std::to_string(w.max);
        for (const std::string& text : refused) {
            errors.clear();
            EXPECT_FALSE(Open(WithValue(w.type, w.name, w.pattern, text))) << text;
            ASSERT_EQ(errors.size(), 1u) << text;
            EXPECT_NE(errors[0].find(reason), std::string::npos) << text << ": " << errors[0];
        }
        errors.clear();
        EXPECT_FALSE(Open(WithValue(w.type, w.name, w.pattern, "1e400")));  // beyond a double: not JSON
        ASSERT_EQ(errors.size(), 1u);
        // Parsing fails before any field is looked at, so this message can name just the asset.
        // That is why the value is kept out of the list above.
        EXPECT_NE(errors[0].find(std::string(w.name) + " is not JSON"), std::string::npos) << errors[0];
    }

    // A float field, built like Whole but without limits of its own, as the range is that of float
    // itself.
    struct Float {
        const char* field;
        AssetType type;
        const char* name;
        const char* pattern;
        std::function<float(AssetBundle&)> read;
    };
    // The index in a field's name counts numbers in the JSON list, not vertices: vertices[1] is
    // the y of the first vertex, and _V[2] is the z of the vector.
    const Float floats[] = {
        {"material M float _X", AssetType::Material, "M", R"({"shader": "S", "floats": {"_X": %}})",
         [&](AssetBundle& b) { return material(b)->GetFloat("_X"); }},
        {"material M vector _V[2]", AssetType::Material, "M",
         R"({"shader": "S", "vectors": {"_V": [0, 0, %, 0]}})",
         [&](AssetBundle& b) { return material(b)->GetVector("_V").z; }},
        {"mesh Q vertices[1]", AssetType::Mesh, "Q", R"({"vertices": [0, %, 0]})",
         [&](AssetBundle& b) { return Load<Mesh>(b, "Q", AssetType::Mesh)->vertices()[0].y; }},
    };
    for (const Float& f : floats) {
        SCOPED_TRACE(f.field);
        // The largest float is about 3.4028e38, so 3.4e38 still fits and 3.5e38 in the list below
        // does not.
        for (const std::string text : {"3.4e38", "-3.4e38", "1e-30", "-7"}) {
            errors.clear();
            const auto bundle = Open(WithValue(f.type, f.name, f.pattern, text));
            ASSERT_TRUE(bundle) << text << ": " << (errors.empty() ? "" : errors[0]);
            // The value loaded must be the float nearest to the text, which is what stof gives.
            EXPECT_EQ(f.read(*bundle), std::stof(text)) << text;
            bundle->Unload(true);
        }
        // The first three fit a double but not a float, and converting them would give infinity or
        // worse. The last two are no numbers at all: a string, and a bare null.
        for (const std::string text : {"3.5e38", "-1e39", "1e300", R"("NaN")", "null"}) {
            errors.clear();
            EXPECT_FALSE(Open(WithValue(f.type, f.name, f.pattern, text))) << text;
            ASSERT_EQ(errors.size(), 1u) << text;
            EXPECT_NE(errors[0].find(f.field + std::string(" must be a finite number")), std::string::npos)
                << text << ": " << errors[0];
        }
    }
}

// The largest text a test here builds: a mesh of one vertex and 30 million indices (60 MB).
const std::string& HugeMesh() {
    // Built on the first call and kept until the process ends, so the tests that use it pay for it
    // once.
    static const std::string text = [] {
        std::string t = R"({"vertices": [0, 0, 0], "triangles": [0)";
        // Each index takes two characters, ",0", so 30 million need 60 MB. Reserving that and a
        // little more up front avoids growing and copying the string on the way.
        t.reserve(60'000'100);
        // Starts at 1 because the opening text already holds the first index.
        for (int i = 1; i < 30'000'000; ++i) t += ",0";
        return t + "]}";
    }();
    return text;
}

// A description far past its loader's counts is refused as soon as it passes them, and a huge one
// within them is read into typed storage: the reader's own count of what it built at its peak stays a
// few times the text, where the tree of the whole text took some 30 times.
TEST_F(GraphicsBundleTest, HugeDescriptionsAreRefusedOrReadWithinAFewTimesTheirText) {
    std::string passes = R"({"passes": [{})";
    passes.reserve(30'000'100);
    // The opening text holds the first pass, so this brings the list to 10 million.
    for (int i = 1; i < 10'000'000; ++i) passes += ",{}";
    passes += "]}";
    // The peak is kept across reads, so it is reset before each half of the test; otherwise the
    // second reading could be that of the first.
    JsonReader::ResetLargestPeak();
    EXPECT_FALSE(Open({{"S", AssetType::Shader, Bytes(passes)}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("shader S has too many passes"), std::string::npos) << errors[0];
    // The limit is 65536 bytes, far below the 30 MB of the text. A reader that built the list
    // before counting it could not stay under it.
    EXPECT_LT(JsonReader::LargestPeak(), std::size_t{64} << 10);  // at the 65th pass, not the 10 millionth

    JsonReader::ResetLargestPeak();
    const auto bundle = Open({{"M", AssetType::Mesh, Bytes(HugeMesh())}});
    ASSERT_TRUE(bundle) << errors.back();
    EXPECT_EQ(Load<Mesh>(*bundle, "M", AssetType::Mesh)->GetTriangles(0).size(), 30'000'000u);
    // 30 million indices of 4 bytes are 120 MB, the least the result can take. With the bound
    // below, four times a text of 60 MB, the peak has to lie between 120 and about 240 MB.
    EXPECT_GT(JsonReader::LargestPeak(), std::size_t{120'000'000});  // the indices themselves
    EXPECT_LT(JsonReader::LargestPeak(), 4 * HugeMesh().size());
    bundle->Unload(true);
}

// Running out of memory while a bundle opens refuses that bundle, by name, and the client goes on.
TEST_F(GraphicsBundleTest, RunningOutOfMemoryRefusesTheBundle) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Checked at compile time: a sanitizer's own reservations would make the limit below fail for
    // reasons that have nothing to do with the bundle.
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit below leaves";
#endif
    // Built in advance, so that the lowered limit meets the opening of the bundle and not its
    // making.
    const auto bytes = BuildBundle({{"M", AssetType::Mesh, Bytes(HugeMesh())}});
    // The statement runs in a child process, so the lowered limit ends with it and the other tests
    // keep their memory. The limit is what the child holds already plus 160 << 20 = 167772160
    // bytes, less than the 60 MB of text and 120 MB of indices together. The errors are printed
    // because the expected message is looked for in the child's stderr, and the exit code is 0
    // just when the bundle was refused. _Exit leaves at once, without running destructors or exit
    // handlers.
    EXPECT_EXIT(
        {
            // Room for the entry's text, not for its 30 million indices.
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = AddressSpaceInUse() + (160 << 20);
            setrlimit(RLIMIT_AS, &limit);
            const auto bundle = AssetBundle::LoadFromMemory(bytes.data(), bytes.size(), "huge.orvex3d");
            for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            std::_Exit(bundle ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "Unable to open asset bundle huge.orvex3d: asset M: out of memory");
}

// Guards against entries that are small in the bundle but large once decoded: the pixels have to
// be added to the bundle's total, image by image.
TEST_F(GraphicsBundleTest, DecodedPixelsCountAgainstTheBundlesInflateLimit) {
    // Each 1000 x 1000 RGB image is small compressed but 3 MB decoded; the limit holds two of them.
    const auto png = RgbPng(1000, 1000, 1000, 1000);
    // The limits are shared by all bundles, so this setting outlasts the calls below and has to be
    // put back at the end.
    AssetBundle::limits().maxInflatedBytes = 7'000'000;
    // Two images decode to 6,000,000 bytes and fit, which shows that the refusal below comes from
    // the sum and not from the size of one image.
    EXPECT_TRUE(Open({{"A", AssetType::Texture2D, png}, {"B", AssetType::Texture2D, png}}));
    errors.clear();
    // The third image would bring the sum to 9,000,000, so the error names C and not the two
    // before it.
    EXPECT_FALSE(Open({{"A", AssetType::Texture2D, png}, {"B", AssetType::Texture2D, png},
                       {"C", AssetType::Texture2D, png}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("texture C: PNG of 1000x1000 decodes to more than the bundle may inflate to"),
              std::string::npos)
        << errors[0];
    // Assigning {} restores the values of a freshly made limits object for the tests that follow.
    AssetBundle::limits() = {};
}

}  // namespace
}  // namespace engine

namespace {

// Pixels written in one row order and read in the other come back with their rows reversed, and each
// format asked for converts the same image.
TEST(PngPixelsTest, RowOrderAndFormatsAreTheCallersChoice) {
    // 2 x 3 RGB, bottom row first: rows are red, green, blue.
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255};
    // Says that the first row in memory is the bottom one, so the red row ends up at the bottom of
    // the picture and the blue one at the top.
    const auto png =
        engine::EncodePngPixels(2, 3, engine::TextureFormat::RGB24, rgb.data(), engine::PngRows::BottomFirst);
    // nullopt asks for the format the PNG itself holds. With the same row order on both sides the
    // bytes must come back unchanged.
    const auto same =
        engine::DecodePngPixels(png.data(), png.size(), std::nullopt, engine::PngRows::BottomFirst);
    EXPECT_EQ(same.format, engine::TextureFormat::RGB24);
    EXPECT_EQ(same.pixels, rgb);
    // Changes both choices at once: an alpha byte is added to every pixel, and the rows come out
    // from the top down.
    const auto topFirst = engine::DecodePngPixels(png.data(), png.size(), engine::TextureFormat::RGBA32,
                                                  engine::PngRows::TopFirst);
    // 2 * 3 pixels of 4 bytes are 24. The iterators below step 4 bytes in from either end, so the
    // size has to hold first.
    ASSERT_EQ(topFirst.pixels.size(), 24u);
    EXPECT_EQ(std::vector<std::uint8_t>(topFirst.pixels.begin(), topFirst.pixels.begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));  // blue, opaque, comes first
    // The red row, first in the input, is now the last one.
    EXPECT_EQ(std::vector<std::uint8_t>(topFirst.pixels.end() - 4, topFirst.pixels.end()),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));

    // Arguments that cannot make a PNG are refused as invalid_argument: here a format the encoder
    // does not write, and below a width of zero.
    EXPECT_THROW(
        engine::EncodePngPixels(2, 3, engine::TextureFormat::RG16, rgb.data(), engine::PngRows::TopFirst),
        std::invalid_argument);
    EXPECT_THROW(
        engine::EncodePngPixels(0, 3, engine::TextureFormat::RGB24, rgb.data(), engine::PngRows::TopFirst),
        std::invalid_argument);
    // A file cut in half is bad data and not a bad argument, so it throws runtime_error; a caller
    // can tell the two apart.
    EXPECT_THROW(engine::DecodePngPixels(png.data(), png.size() / 2, std::nullopt, engine::PngRows::TopFirst),
                 std::runtime_error);
}

}  // namespace
