/*
 * Checks vtool game pack, which turns a game folder into a package folder and a first persistent
 * folder, with a signed list of digests. The fixture writes a minimal game; the first test packs
 * it three times into the same output and checks what is made, replaced and kept, so its steps
 * depend on their order. The second test restores the game for each case, damages one thing or
 * passes other arguments, and expects a status and a message that names the cause.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/trusted_digests.h"
#include "engine/asset_bundle.h"
#include "resources/vfs/virtual_file_system.h"
#include "tools/test/vtool_runner.h"

namespace {

namespace fs = std::filesystem;
using toolstest::Vtool;

// A small game folder: settings, a loading module's bundle (any bytes serve the tool), the first
// container's files and a package file.
class GamePack : public toolstest::ToolTest {
  protected:
    // Main.lua has a capital letter that the packed paths must lose, and notes.txt lies outside
    // the folders that the pack takes in. The table test calls this again to undo damage.
    void SetUp() override {
        Write("game/settings.json", R"({"updateServerHost": "http://127.0.0.1:8080"})");
        Write("game/bundles/bundles.json", R"({"bundles": [
            {"name": "internal/script/loading.dll.txt.orvex3d",
             "assets": [{"name": "loading.dll", "file": "modules/loading.dll.txt"}]},
            {"name": "ui/text.orvex3d", "assets": [{"name": "Hello", "file": "hello.txt"}]}]})");
        Write("game/bundles/modules/loading.dll.txt", "the loading module");
        Write("game/bundles/hello.txt", "hello");
        Write("game/container/lua64/Main.lua", "function Main() end");
        Write("game/package/assets/data/lua64/loose.lua", "return 1");
        Write("game/notes.txt", "not read");
    }
    // The game's package folder is copied with its layout, so
    // game/package/assets/data/lua64/loose.lua is found here as lua64/loose.lua.
    std::string Data(const std::string& file = "") const {
        return (root / "out/package/assets/data" / file).string();
    }
    // Parsed anew on every call, so it shows the latest pack.
    nlohmann::json List() { return nlohmann::json::parse(Read("out/package/assets/data/digests.json")); }
};

TEST_F(GamePack, BuildsThePackageAndTheFirstPersistentFolderSigned) {
    auto run = Vtool("game pack " + P("game") + " " + P("out"));
    ASSERT_EQ(run.status, 0) << run.out;
    // The fixture's game has no keys, so the first pack has to make a pair and say so.
    EXPECT_NE(run.out.find("made the key pair " + P("game/keys/game.key")), std::string::npos) << run.out;

    // The settings carry the key pair's public key; the list verifies with it and names the module
    // and the container's file under the paths the client looks them up by.
    const std::string publicKey = Read("game/keys/game.pub").substr(0, 64);
    // The whole object is compared: the pack may add digestPublicKey and nothing else. The key is
    // the first 64 characters of game.pub, 32 bytes at two hex digits each; substr drops whatever
    // follows, such as a line end.
    EXPECT_EQ(nlohmann::json::parse(Read("out/package/assets/data/settings.json")),
              nlohmann::json::parse(R"({"updateServerHost": "http://127.0.0.1:8080", "digestPublicKey": ")" +
                                    publicKey + "\"}"));
    EXPECT_EQ(Vtool("digests verify " + P("game/keys/game.pub") + " " + Data("digests.json")).status, 0);
    const nlohmann::json files = List()["files"];
    // Exactly two entries are expected. The module is listed by the digest of its own bytes, not
    // of the bundle around it, and Main.lua under its lower-case path; loose.lua and the text
    // bundle are not listed.
    EXPECT_EQ(files,
              (nlohmann::json{
                  {"internal/script/loading.dll.txt", core::TrustedDigests::Sha256Hex("the loading module")},
                  {"lua64/main.lua", core::TrustedDigests::Sha256Hex("function Main() end")}}));

    // The bundles, the root bundle, the package's own file; the container in the persistent folder.
    const auto loading = engine::AssetBundle::LoadFromFile(Data("internal/script/loading.dll.txt.orvex3d"));
    ASSERT_TRUE(loading);
    loading->Unload(true);
    EXPECT_TRUE(fs::is_regular_file(Data("data")));
    EXPECT_TRUE(fs::is_regular_file(Data("ui/text.orvex3d")));
    EXPECT_EQ(Read("out/package/assets/data/lua64/loose.lua"), "return 1");
    res::VirtualFileSystem container;
    container.Load(P("out/persistent/android_0.vq5"));
    // The container stores the file under the same lower-case path as the digest list.
    EXPECT_EQ(container.fileEntryDict.size(), 1u);
    EXPECT_TRUE(container.fileEntryDict.count("lua64/main.lua"));
    // The keys were made in the game folder and must not travel along.
    EXPECT_FALSE(fs::exists(root / "out/package/keys"));

    // Again, with what a build makes standing in for game files: the key is kept, the package is made
    // afresh, the rest of the persistent folder stays.
    Write("built/loading.so", "a rebuilt loading module");
    // A folder can stand in too: mapped onto container/lua64/gen, its gen.lua ends up as
    // lua64/gen/gen.lua.
    Write("built/scripts/gen.lua", "return 'generated'");
    Write("out/package/assets/data/stale.txt", "from an earlier pack");
    Write("out/persistent/OrvexLog.txt", "a log");
    // With its source gone, loose.lua could reach the new package only from the old output. Its
    // absence below, like that of stale.txt, shows that the package starts empty.
    fs::remove_all(root / "game/package");
    run = Vtool("game pack " + P("game") + " " + P("out") + " --file bundles/modules/loading.dll.txt=" +
                P("built/loading.so") + " --file container/lua64/gen=" + P("built/scripts"));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("made the key pair"), std::string::npos) << run.out;
    EXPECT_EQ(Read("game/keys/game.pub").substr(0, 64), publicKey);
    EXPECT_FALSE(fs::exists(Data("stale.txt")));
    EXPECT_FALSE(fs::exists(Data("lua64/loose.lua")));
    EXPECT_EQ(Read("out/persistent/OrvexLog.txt"), "a log");
    // The digest follows the replacement, although the game folder still holds the earlier module
    // text.
    EXPECT_EQ(List()["files"]["internal/script/loading.dll.txt"],
              core::TrustedDigests::Sha256Hex("a rebuilt loading module"));
    EXPECT_EQ(List()["files"]["lua64/gen/gen.lua"], core::TrustedDigests::Sha256Hex("return 'generated'"));

    // A game without a container leaves none behind; a key given by file signs instead.
    fs::remove_all(root / "game/container");
    run = Vtool("game pack " + P("game") + " " + P("out") + " --key " + P("game/keys/game.key"));
    ASSERT_EQ(run.status, 0) << run.out;
    // The persistent folder outlives a pack, so the container of the earlier run has to be deleted
    // outright.
    EXPECT_FALSE(fs::exists(root / "out/persistent/android_0.vq5"));
    // The module remains. This run passes no --file, so gen.lua is gone along with main.lua.
    EXPECT_EQ(List()["files"].size(), 1u);
}

// Each way a game folder cannot be packed is named, with the file at fault.
TEST_F(GamePack, RefusesWhatTheClientCouldNotRun) {
    const std::string settings = P("game/settings.json"), bundles = P("game/bundles/bundles.json");
    // args holds either two folders that replace the usual ones or options added after them;
    // damage runs just before the tool.
    struct Case {
        std::string name;
        std::function<void()> damage;
        std::string args;
        int status;
        std::string message;
    };
    // Syntax positions count from 1: in the second line of the broken settings the 1 stands at
    // column 8, its comma at 9 and the second comma at 10, where the message points.
    const Case cases[] = {
        {"no game folder", [] {}, " " + P("none") + " " + P("out"), 1,
         "the game folder " + P("none") + " does not exist"},
        {"no settings", [&] { fs::remove(settings); }, "", 1, "the game has no settings: " + settings},
        {"settings not JSON", [&] { Write("game/settings.json", "{\n  \"a\": 1,,\n}"); }, "", 1,
         settings + ": line 2, column 10: not valid JSON"},
        {"a setting the client refuses", [&] { Write("game/settings.json", R"({"maxFrameLength": 10})"); },
         "", 1,
         settings +
             ": the client would refuse these settings:\n  maxFrameLength: expected a whole number from 34"},
        {"no bundles", [&] { fs::remove(bundles); }, "", 1,
         "the game has no bundles: " + bundles + " does not exist"},
        {"no loading module",
         [&] { Write("game/bundles/bundles.json", R"({"bundles": [{"name": "a.orvex3d"}]})"); }, "", 1,
         bundles + " describes no bundle internal/script/loading.dll.txt.orvex3d"},
        {"the module is not the first asset",
         [&] {
             // The bundle is present here but starts with a scene. scene.json is written as well,
             // so a missing file cannot be the reason for the refusal.
             Write("game/bundles/bundles.json",
                   R"({"bundles": [{"name": "internal/script/loading.dll.txt.orvex3d",
                 "assets": [{"name": "Scene", "type": "Scene", "file": "scene.json"}]}]})");
             Write("game/bundles/scene.json", R"({"objects": []})");
         },
         "", 1, "its first asset must be the module Internal/Script/loading.dll.txt, a TextAsset"},
        {"a missing asset file", [&] { fs::remove(root / "game/bundles/hello.txt"); }, "", 1,
         "cannot read " + P("game/bundles/hello.txt")},
        {"keys in the package", [] {}, " --keys " + P("out/package/keys"), 1,
         "the key folder " + P("out/package/keys") + " lies in the package folder"},
        {"keys in the game's package", [] {}, " --keys " + P("game/package/k"), 1,
         "keys never go into a package"},
        {"a key file in the package", [] {}, " --key " + P("out/package/assets/game.key"), 1,
         "the key " + P("out/package/assets/game.key") + " lies in the package folder"},
        {"output into the game's package", [] {}, " " + P("game") + " " + P("game/package/out"), 1,
         "the output folder " + P("game/package/out") + " overlaps the game's package/ folder"},
        {"output onto the game folder", [] {}, " " + P("game") + " " + P("game"), 1,
         "overlaps the game's package/ folder"},
        {"a key file that holds no key", [] {}, " --key " + settings, 1,
         settings + ": not an Ed25519 private key"},
        {"--file outside the known folders", [] {}, " --file keys/x=" + settings, 2,
         "the path is settings.json or lies in bundles/, container/ or package/"},
        {"--file without a file", [] {}, " --file settings.json", 2, "--file needs <path>=<file>"},
        {"both key options", [] {}, " --keys a --key b", 2, "--keys and --key exclude each other"},
    };
    for (const Case& c : cases) {
        // Rewrites the fixture's files and so undoes the previous damage. An added file such as
        // scene.json stays, but the restored bundles.json does not name it.
        SetUp();
        c.damage();
        // P gives absolute paths, so a leading slash marks arguments that bring their own two
        // folders. Options start with dashes and go after the default folders, and an empty args
        // packs game into out.
        const std::string args =
            c.args.starts_with(" /") ? c.args : " " + P("game") + " " + P("out") + c.args;
        const auto run = Vtool("game pack" + args);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << ": " << run.out;
        // Cleared so that no case meets output from an earlier one.
        fs::remove_all(root / "out");
    }
}

}  // namespace
