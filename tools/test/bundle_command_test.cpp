/*
 * Runs the vtool bundle command on small descriptions written to a scratch folder, then judges it
 * by exit status, printed text and the bundles it leaves behind. The fixture supplies three shared
 * source files; a packing test adds a bundles.json, packs it into out and opens the result with
 * the engine's AssetBundle loader, so packer and loader are checked against each other. Status 0
 * means packed, 1 a description or scene that was refused, 2 a wrong command line. The help test
 * stands apart: it needs no source files and compares the printed text with the engine's type
 * tables.
 */
#include <gtest/gtest.h>

#include "engine/asset_bundle.h"
#include "engine/asset_types.h"
#include "engine/audio.h"
#include "engine/component_types.h"
#include "engine/test/audio_files.h"
#include "frame/component_registry.h"
#include "tools/test/vtool_runner.h"

namespace {

using toolstest::Vtool;

class BundleCommand : public toolstest::ToolTest {
  protected:
    // These files serve in two ways: as good sources for text and scene assets, and, since
    // login.txt holds just the word login, as content that is neither JSON, nor an image, nor
    // sound in the table of bad descriptions.
    void SetUp() override {
        Write("src/login.txt", "login");
        Write("src/common.txt", "common");
        Write("src/login_scene.json", R"({"objects": [{"name": "Canvas"}]})");
    }
};

TEST_F(BundleCommand, PacksBundlesAndTheRootManifest) {
    // The dependent bundle comes first, so a dependency may be named before its own entry appears.
    // Common gives no type and still has to pack, which makes the type optional.
    Write("src/bundles.json", R"({"bundles": [
        {"name": "ui/login.orvex3d", "dependencies": ["ui/common.orvex3d"],
         "assets": [{"name": "Login", "type": "TextAsset", "file": "login.txt"},
                    {"name": "LoginScene", "type": "Scene", "file": "login_scene.json"}],
         "scenes": ["LoginScene"]},
        {"name": "ui/common.orvex3d", "assets": [{"name": "Common", "file": "common.txt"}]}]})");
    const auto run = Vtool("bundle pack " + P("src/bundles.json") + " " + P("out"));
    // The rest reads what the pack wrote, so a failed run ends the test here and prints the tool's
    // own message.
    ASSERT_EQ(run.status, 0) << run.out;

    // Besides the described bundles the pack writes one named data, which holds the manifest of
    // dependencies. That path is taken, and the table of bad descriptions expects a bundle called
    // data to be refused.
    const auto root = engine::AssetBundle::LoadFromFile(P("out/data"));
    ASSERT_TRUE(root);
    // The cast gives null both for a missing asset and for one of another class, so the single
    // assertion below covers the two.
    const auto manifest = std::dynamic_pointer_cast<engine::AssetBundleManifest>(
        root->LoadAsset("AssetBundleManifest", engine::AssetType::Manifest));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetDirectDependencies("ui/login.orvex3d"),
              (std::vector<std::string>{"ui/common.orvex3d"}));
    const auto login = engine::AssetBundle::LoadFromFile(P("out/ui/login.orvex3d"));
    ASSERT_TRUE(login);
    // Vector equality also compares order, so the names must come back as the description lists
    // them. LoginScene shows up here as an asset and below as a scene path, because the
    // description names it in both lists.
    EXPECT_EQ(login->GetAllAssetNames(), (std::vector<std::string>{"Login", "LoginScene"}));
    EXPECT_EQ(login->GetAllScenePaths(), (std::vector<std::string>{"LoginScene"}));
    login->Unload(true);
    EXPECT_TRUE(engine::AssetBundle::LoadFromFile(P("out/ui/common.orvex3d")));
}

// The assets refer to each other by name inside one bundle: Renderer names the material Ground,
// and Ground names the shader Unlit and the texture White. White and Renderer are loaded back; the
// other three are covered by the pack's exit status.
TEST_F(BundleCommand, PacksTheRenderAssetTypes) {
    // A 1x1 white PNG.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                                 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xff, 0xff, 0x3f,
                                 0x00, 0x05, 0xfe, 0x02, 0xfe, 0x0d, 0xef, 0x46, 0xb8, 0x00, 0x00, 0x00,
                                 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is passed because the image contains zero bytes. Built from the pointer alone,
    // the string would end at the first of them and keep just the 8 bytes before it.
    Write("src/white.png", std::string(reinterpret_cast<const char*>(png), sizeof png));
    Write("src/unlit.json", R"({"passes": [{"name": "Main"}]})");
    Write("src/ground.json", R"({"shader": "Unlit", "textures": {"_MainTex": "White"}})");
    // Nine numbers make three vertices of x, y and z, and the index triple 0, 1, 2 joins them into
    // a single triangle.
    Write("src/quad.json", R"({"vertices": [0,0,0, 1,0,0, 0,0,1], "triangles": [0,1,2]})");
    Write("src/renderer.json",
          R"({"features": [{"type": "OutBorder", "materials": {"mapMaterial": "Ground"}}]})");
    Write("src/bundles.json", R"({"bundles": [{"name": "render.orvex3d", "assets": [
        {"name": "White", "type": "Texture2D", "file": "white.png"},
        {"name": "Unlit", "type": "Shader", "file": "unlit.json"},
        {"name": "Ground", "type": "Material", "file": "ground.json"},
        {"name": "Quad", "type": "Mesh", "file": "quad.json"},
        {"name": "Renderer", "type": "RendererData", "file": "renderer.json"}]}]})");
    const auto run = Vtool("bundle pack " + P("src/bundles.json") + " " + P("out"));
    ASSERT_EQ(run.status, 0) << run.out;
    const auto bundle = engine::AssetBundle::LoadFromFile(P("out/render.orvex3d"));
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->LoadAsset("White", engine::AssetType::Texture2D));
    EXPECT_TRUE(bundle->LoadAsset("Renderer", engine::AssetType::RendererData));
    bundle->Unload(true);
}

TEST_F(BundleCommand, BadDescriptionsFailWithAMessage) {
    // message is a fragment looked for anywhere in the output, so a row pins the wording that
    // matters without the text around it.
    struct Case {
        std::string description, message;
    };
    // Positions count from 1. In the second row the broken line has two spaces, the quoted word
    // bundles up to column 11, a colon at 12, a space at 13 and the bracket at 14, so the stray
    // comma sits at column 15. The rows after the bad names use the bundle name a, which passes
    // the name check and lets them reach the rule they aim at.
    const Case cases[] = {
        {"not json", "bad.json: line 1, column 2: not valid JSON"},
        {"{\n  \"bundles\": [,]\n}", "bad.json: line 2, column 15: not valid JSON"},
        {R"({"bundle": []})", "needs a \"bundles\" array"},
        {R"({"bundles": [{"name": "UI/Login.orvex3d"}]})", "bad bundle name"},
        {R"({"bundles": [{"name": "../x.orvex3d"}]})", "bad bundle name"},
        {R"({"bundles": [{"name": "data"}]})", "bad bundle name"},
        {R"({"bundles": [{"name": "a"}, {"name": "a"}]})", "listed twice"},
        {R"({"bundles": [{"name": "a", "dependencies": ["b"]}]})", "which is not described"},
        {R"({"bundles": [{"name": "a", "assets": [{"name": "x", "type": "Sound", "file": "login.txt"}]}]})",
         "unknown type Sound (the types: TextAsset, Scene, Texture2D, Mesh, Shader, Material, RendererData, "
         "AudioClip, Manifest)"},
        {R"({"bundles": [{"name": "a", "assets": [{"name": "x", "type": "RenderTexture", "file": "login.txt"}]}]})",
         "unknown type RenderTexture (the types: TextAsset,"},
        {R"({"bundles": [{"name": "a", "assets": [{"name": "x", "type": "Mesh", "file": "login.txt"}]}]})",
         "mesh x is not JSON"},
        {R"({"bundles": [{"name": "a", "assets": [{"name": "x", "type": "Texture2D", "file": "login.txt"}]}]})",
         "texture x"},
        {R"({"bundles": [{"name": "a", "assets": [{"name": "x", "file": "none.txt"}]}]})", "cannot read"},
        {R"({"bundles": [{"name": "a", "scenes": ["Nowhere"]}]})", "has no scene asset"},
        {R"({"bundles": [{"name": "a", "dependencies": ["a"]}]})", "bundle a depends on itself"},
        {R"({"bundles": [{"name": "a", "dependencies": ["b"]}, {"name": "b", "dependencies": ["c"]},
                         {"name": "c", "dependencies": ["a"]}]})",
         "the dependencies form a cycle: a -> b -> c -> a"},
        {R"({"bundles": [{"name": "a", "assets": [{"name": "x", "file": "login.txt"},
                                                  {"name": "x", "file": "common.txt"}]}]})",
         "bundle a lists the asset x twice"},
        {R"({"bundles": [{"name": "a", "assets": {"name": "x"}}]})", "\"assets\" must be an array"},
        {R"({"bundles": [{"name": "a", "assets": [{"name": "x", "type": "AudioClip", "file": "login.txt"}]}]})",
         "is not a WAV, Ogg Vorbis or FLAC file"},
    };
    // The rows share one description file and one output folder. The folder is not cleared between
    // rows, so the single check after the loop speaks for the whole table.
    for (const Case& c : cases) {
        Write("src/bad.json", c.description);
        const auto run = Vtool("bundle pack " + P("src/bad.json") + " " + P("out"));
        // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed
        // description tells which row failed.
        EXPECT_EQ(run.status, 1) << c.description << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.description << ": " << run.out;
    }
    EXPECT_FALSE(std::filesystem::exists(root / "out/data"));  // nothing written for a bad description
    // A missing subcommand or output folder is a usage error with status 2. In the second call
    // bad.json still holds the last bad row, which would give 1 if the tool got as far as reading
    // it.
    EXPECT_EQ(Vtool("bundle").status, 2);
    EXPECT_EQ(Vtool("bundle pack " + P("src/bad.json")).status, 2);
}

// The help gives every type a bundle can store, each with the file it is made from.
TEST(BundleCommandHelp, ListsEveryAssetTypeABundleStores) {
    const auto run = Vtool("bundle pack --help");
    ASSERT_EQ(run.status, 0);
    for (const engine::AssetTypeInfo& row : engine::AllAssetTypes()) {
        // The line break and two spaces before the name and the space after it tie the match to a
        // whole word at the start of a line: Mesh is not found in the entry for MeshRenderer.
        const std::string line = "\n  " + std::string(row.name) + " ";
        // The comparison runs both ways. A type with a load function must be listed and one
        // without must be absent, so neither a forgotten row nor a superfluous one passes.
        EXPECT_EQ(run.out.find(line) != std::string::npos, row.load != nullptr) << row.name << "\n"
                                                                                << run.out;
    }
    // And every scene component type with each field it declares, as the client registers them.
    frame::RegisterSceneComponentTypes();
    // The entry is rebuilt as the help has to lay it out and sought in one piece, so a missing
    // field, a changed order or a different description fails.
    for (const engine::ComponentTypes::Type* type : engine::ComponentTypes::All()) {
        std::string entry = "\n  " + type->name + "\n";
        for (const engine::FieldDeclaration& f : type->fields) {
            const std::string lead = "    " + f.name;
            // Descriptions start after 24 characters. The field mesh gives a lead of 4 + 4 = 8 and
            // gets 16 spaces; a lead of 24 or more gets one. Without that branch the unsigned
            // subtraction would wrap round to an enormous count for a longer lead.
            entry += lead + std::string(lead.size() < 24 ? 24 - lead.size() : 1, ' ') + f.Describe() + "\n";
        }
        EXPECT_NE(run.out.find(entry), std::string::npos) << entry;
    }
}

TEST_F(BundleCommand, PacksSoundFilesAsAudioClips) {
    using enginetest::AudioFormat;
    // Copies by iterator range, so zero bytes in the encoded audio survive on their way into
    // Write.
    const auto text = [](const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); };
    // Each clip lasts a tenth of a second: 4410 samples at 44100, 800 at 8000 and 1600 at 16000.
    // The different rates and lengths make a mix-up between the clips visible.
    Write("src/theme.ogg",
          text(enginetest::EncodeAudio(AudioFormat::OggVorbis, 2, 44100, enginetest::Tone(4410, 2))));
    Write("src/hit.wav", text(enginetest::EncodeAudio(AudioFormat::Wav, 1, 8000, enginetest::Tone(800, 1))));
    Write("src/step.flac",
          text(enginetest::EncodeAudio(AudioFormat::Flac, 1, 16000, enginetest::Tone(1600, 1))));
    Write("src/bundles.json", R"({"bundles": [{"name": "audio/music.orvex3d", "assets": [
        {"name": "Theme", "type": "AudioClip", "file": "theme.ogg"},
        {"name": "Hit", "type": "AudioClip", "file": "hit.wav"},
        {"name": "Step", "type": "AudioClip", "file": "step.flac"}]}]})");
    const auto run = Vtool("bundle pack " + P("src/bundles.json") + " " + P("out"));
    ASSERT_EQ(run.status, 0) << run.out;
    const auto music = engine::AssetBundle::LoadFromFile(P("out/audio/music.orvex3d"));
    ASSERT_TRUE(music);
    struct Case {
        const char* name;
        int channels, frequency, samples;
    };
    // samples counts per channel: the stereo Theme has to report 4410, not 8820. None of these
    // values stands in the description, so they must come from the sound files.
    for (const Case& c :
         {Case{"Theme", 2, 44100, 4410}, Case{"Hit", 1, 8000, 800}, Case{"Step", 1, 16000, 1600}}) {
        const auto clip = std::dynamic_pointer_cast<engine::AudioClip>(
            music->LoadAsset(c.name, engine::AssetType::AudioClip));
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->channels(), c.channels) << c.name;
        EXPECT_EQ(clip->frequency(), c.frequency) << c.name;
        EXPECT_EQ(clip->samples(), c.samples) << c.name;
    }
    music->Unload(true);
}

// The scenes of the packed bundles are checked as the client loads them, dependencies included.
TEST_F(BundleCommand, ChecksEveryScenesReferencesBeforeWritingAnything) {
    Write("src/unlit.json", R"({"passes": [{"name": "Main"}]})");
    Write("src/red.json", R"({"shader": "Unlit"})");
    Write("src/quad.json", R"({"vertices": [0,0,0, 1,0,0, 0,0,1], "triangles": [0,1,2]})");
    // Takes the JSON text for the fields of Box's MeshRenderer and splices it into an otherwise
    // fixed scene, so runs differ in those fields alone. Box has parent 1, the index of Props,
    // which gives the path Props/Box in messages.
    auto pack = [&](const std::string& boxFields) {
        Write("src/town.json", R"({"objects": [
            {"name": "Eye", "components": ["Camera"]},
            {"name": "Props"},
            {"name": "Box", "parent": 1, "components": [{"type": "MeshRenderer", "fields": )" +
                                   boxFields + R"(}, "Unheard"]}]})");
        // Two bundles hold a mesh named Quad, but the scene's bundle depends on render alone. A
        // reference to the other one is therefore wrong for its bundle, not for its asset.
        Write("src/bundles.json", R"({"bundles": [
            {"name": "scenes/town.orvex.orvex3d", "dependencies": ["render.orvex3d"], "scenes": ["town"],
             "assets": [{"name": "town", "type": "Scene", "file": "town.json"}]},
            {"name": "render.orvex3d", "assets": [{"name": "Unlit", "type": "Shader", "file": "unlit.json"},
                                                  {"name": "Red", "type": "Material", "file": "red.json"},
                                                  {"name": "Quad", "type": "Mesh", "file": "quad.json"}]},
            {"name": "other.orvex3d", "assets": [{"name": "Quad", "type": "Mesh", "file": "quad.json"}]}]})");
        // Clearing the folder here makes its existence after a call say something about that call
        // alone.
        std::filesystem::remove_all(root / "out");
        return Vtool("bundle pack " + P("src/bundles.json") + " " + P("out"));
    };

    // A reference reads bundle:asset, and the bundle may be given with or without its .orvex3d
    // ending.
    const auto good =
        pack(R"({"mesh": {"asset": "render:Quad"}, "materials": {"assets": ["render.orvex3d:Red"]}})");
    ASSERT_EQ(good.status, 0) << good.out;
    // An unknown component type is reported but does not stop the pack: the status above is still
    // 0.
    EXPECT_NE(good.out.find("warning: bundle scenes/town.orvex.orvex3d, scene town: 'Box' has the unknown "
                            "component type Unheard"),
              std::string::npos)
        << good.out;
    const auto town = engine::AssetBundle::LoadFromFile(P("out/scenes/town.orvex.orvex3d"));
    ASSERT_TRUE(town);
    const auto scene =
        std::dynamic_pointer_cast<engine::SceneAsset>(town->LoadAsset("town", engine::AssetType::Scene));
    ASSERT_TRUE(scene);
    // Object 2 is Box and its component 0 the MeshRenderer. std::get throws if the field was kept
    // as another kind of value, so this also checks that the text became a reference, split at the
    // colon.
    EXPECT_EQ(std::get<engine::AssetReference>(
                  scene->definition().objects.at(2).components.at(0).fields.values().at("mesh")),
              (engine::AssetReference{"render", "Quad"}));
    town->Unload(true);

    struct Case {
        const char* fields;
        const char* message;
    };
    // In order: an asset its bundle lacks, a mesh in a bundle that is no dependency, an asset of
    // the wrong type, and a negative number for a mask.
    const Case bad[] = {
        {R"({"mesh": {"asset": "render:Nope"}})", "Mesh 'Nope' in render"},
        {R"({"mesh": {"asset": "other:Quad"}})", "other is not a dependency of scenes/town.orvex.orvex3d"},
        {R"({"mesh": {"asset": "render:Red"}})", "is a Material, not a Mesh"},
        {R"({"renderingLayerMask": -1})", "renderingLayerMask: needs a whole number"},
    };
    for (const Case& c : bad) {
        const auto run = pack(c.fields);
        EXPECT_EQ(run.status, 1) << c.fields << ": " << run.out;
        // Scene and bundle, object path, component and cause are sought separately, so their order
        // in the message is free but none may be missing.
        for (const char* part : {"Scene 'town' of bundle 'scenes/town.orvex.orvex3d'", "'Props/Box'",
                                 "MeshRenderer.", c.message})
            EXPECT_NE(run.out.find(part), std::string::npos) << part << " in " << run.out;
        // The folder itself must be absent, although the other two bundles have nothing wrong with
        // them: one bad scene holds back the whole pack.
        EXPECT_FALSE(std::filesystem::exists(root / "out")) << "nothing is written";
    }
}

}  // namespace
