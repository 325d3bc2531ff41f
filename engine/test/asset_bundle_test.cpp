/*
 * Tests how an asset bundle opens from a file, a range of a file or memory, and what follows:
 * lookups, refusals, unloading, scene registration and polled requests. The tests build their
 * archives in memory, and those that read a file first write it into the fixture's temporary
 * folder. The fixture also gathers logged errors, so a refusal can be checked both by the null
 * bundle and by its message. Limits and registered scenes outlive a single test, so the fixture
 * resets the limits and the scene test unloads what it opened.
 */
#include "engine/asset_bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/bundle_writer.h"
#include "engine/log.h"
#include "engine/scene_manager.h"

namespace engine {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Gives each test its own empty folder and its own list of logged errors. Messages of other log
// types are dropped, so a test can demand an exact number of errors.
class AssetBundleTest : public ::testing::Test {
  protected:
    AssetBundleTest() {
        std::string templ = (std::filesystem::temp_directory_path() / "vandrel-bundle-XXXXXX").string();
        // mkdtemp replaces the X's in the string it is given, so the template has to be a
        // writable, named string and not a temporary or a literal.
        dir = ::mkdtemp(templ.data());
        Logger::SetMainThread();
        logId = Logger::AddCallback([this](const std::string& m, const std::string&, LogType t) {
            if (t == LogType::Error) errors.push_back(m);
        });
    }
    ~AssetBundleTest() override {
        // The callback writes to this fixture's errors through the captured pointer, so it has to
        // be gone before the fixture is.
        Logger::RemoveCallback(logId);
        // The limits are shared by all bundles; without this, a cap lowered by one test would
        // still hold in the next.
        AssetBundle::limits() = {};
        std::filesystem::remove_all(dir);
    }
    // Writes a file below the test's folder, making parent folders for a name such as
    // "pkg/assets/data/x.orvex3d", and replaces an earlier file of that name. The stream is a
    // temporary that closes at the end of its statement, so the bytes are on disk before the path
    // is returned.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const auto path = dir / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }

    std::filesystem::path dir;
    std::vector<std::string> errors;
    int logId = 0;
};

TEST_F(AssetBundleTest, OpensFromAFileRangeAndFindsAssetsByNameAndType) {
    const auto bundle = BuildBundle({{"Main", AssetType::TextAsset, Bytes("main")},
                                     ManifestAsset({{"a.orvex3d", {"b.orvex3d", "c.orvex3d"}}}),
                                     {"Extra", AssetType::TextAsset, Bytes("extra")}});
    // The bundle is put between foreign bytes, so it opens only if both ends of the range are
    // respected. "JUNK-BEFORE" is 11 bytes long, which is the offset passed to LoadFromFile below.
    std::vector<std::uint8_t> file = Bytes("JUNK-BEFORE");
    file.insert(file.end(), bundle.begin(), bundle.end());
    file.insert(file.end(), {'a', 'f', 't', 'e', 'r'});
    const auto path = Write("c.vq5", file);

    const auto b = AssetBundle::LoadFromFile(path, 11, static_cast<std::int64_t>(bundle.size()));
    ASSERT_TRUE(b) << (errors.empty() ? "" : errors[0]);
    // Names come back in the order the assets were given to the writer, in their original case,
    // although lookups ignore case.
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"Main", "AssetBundleManifest", "Extra"}));
    const auto main = b->LoadAsset("MAIN", AssetType::TextAsset);
    ASSERT_TRUE(main);
    EXPECT_EQ(std::static_pointer_cast<TextAsset>(main)->text(), "main");
    EXPECT_EQ(b->LoadAsset("main"), main);  // the same object each time
    // An asset asked for under the wrong type counts as not found. The empty error list at the end
    // of the test shows that such lookups log no error either.
    EXPECT_EQ(b->LoadAsset("Main", AssetType::Manifest), nullptr);
    EXPECT_EQ(b->LoadAsset("nothing"), nullptr);
    const auto manifest = std::dynamic_pointer_cast<AssetBundleManifest>(
        b->LoadAsset("AssetBundleManifest", AssetType::Manifest));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetDirectDependencies("a.orvex3d"),
              (std::vector<std::string>{"b.orvex3d", "c.orvex3d"}));
    // A bundle named only as a dependency has no entry of its own in the manifest and gives an
    // empty list, not a failure.
    EXPECT_TRUE(manifest->GetDirectDependencies("b.orvex3d").empty());

    // A package path "<package>!assets/..." names the file below the package folder.
    Write("pkg/assets/data/x.orvex3d", bundle);
    EXPECT_TRUE(AssetBundle::LoadFromFile((dir / "pkg").string() + "!assets/data/x.orvex3d"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetBundleTest, BadBytesGiveNoBundleAndAnError) {
    const auto good = BuildBundle({{"Main", AssetType::TextAsset, Bytes("main")}});
    // One damaged input and the range to open it with. The defaults, offset 0 and length -1, stand
    // for the whole file.
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>()> bytes;
        std::int64_t offset = 0, length = -1;
    };
    // The range cases use an intact bundle, so only the numbers are at fault: a length one byte
    // more than the file, then a start five bytes past its end. In the scene case "Login" is
    // listed as a scene while the only asset is "Main".
    const Case cases[] = {
        {"not a zip", [] { return Bytes("hello, this is not an archive at all"); }},
        {"empty", [] { return std::vector<std::uint8_t>{}; }},
        {"cut short",
         [&] { return std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2); }},
        {"range past the end", [&] { return good; }, 0, static_cast<std::int64_t>(good.size()) + 1},
        {"offset past the end", [&] { return good; }, static_cast<std::int64_t>(good.size()) + 5, -1},
        {"scene without its asset",
         [] {
             return BuildBundle({{"Main", AssetType::TextAsset, Bytes("x")}}, {"Login"});
         }},
        {"bad manifest",
         [] {
             return BuildBundle({{"AssetBundleManifest", AssetType::Manifest, Bytes("[1,")}});
         }},
        {"bad scene",
         [] {
             return BuildBundle({{"Login", AssetType::Scene, Bytes("{}")}}, {"Login"});
         }},
        {"entry over the cap",
         [] {
             return BuildBundle({{"Big", AssetType::TextAsset, std::vector<std::uint8_t>(5000, 'z')}});
         }},
    };
    // Small enough to refuse the 5000 byte entry, while the contents of the other cases stay far
    // below it and fail for their own reasons.
    AssetBundle::limits().maxInflatedBytes = 4096;
    for (const Case& c : cases) {
        errors.clear();
        const auto path = Write("bad.orvex3d", c.bytes());
        EXPECT_EQ(AssetBundle::LoadFromFile(path, c.offset, c.length), nullptr) << c.name;
        // Exactly one error is wanted: none would leave the failure silent, and two would report
        // one fault twice. This is why the list is cleared before each case.
        EXPECT_EQ(errors.size(), 1u) << c.name;
    }
    EXPECT_EQ(AssetBundle::LoadFromFile((dir / "missing").string()), nullptr);
}

// Every refusal says which bundle (its name, or its file when it has none) and which asset or list.
TEST_F(AssetBundleTest, RefusalsNameTheBundleAndTheAsset) {
    // Writes bundle.json as given, which allows lists that are malformed or name entries the
    // archive does not have. The only other entry is "a".
    auto archive = [](const std::string& list) {
        return BuildArchive({{"bundle.json", Bytes(list)}, {"a", Bytes("text")}});
    };
    // Nine records, one more than the limit of 8 set below. All of them point at the same entry,
    // so the archive itself holds just two entries and it is the length of the list that is
    // refused.
    std::string nine = R"({"name": "A", "type": "TextAsset", "entry": "a"})";
    for (int i = 1; i < 9; ++i) nine += R"(, {"name": "A", "type": "TextAsset", "entry": "a"})";
    struct Case {
        std::vector<std::uint8_t> bytes;
        // The start of the text expected after the bundle's name; the message may go on with
        // further detail.
        const char* reason;
    };
    const Case cases[] = {
        {BuildBundle({{"T", AssetType::Texture2D, Bytes("GIF89a")}}), "texture T: not a PNG"},
        {BuildBundle({{"AssetBundleManifest", AssetType::Manifest, Bytes("[1,")}}),
         "manifest AssetBundleManifest is not JSON"},
        {BuildBundle({{"AssetBundleManifest", AssetType::Manifest, Bytes(R"({"a": ["b", 7]})")}}),
         "manifest AssetBundleManifest dependencies of a must be a text"},
        {BuildBundle({{"Login", AssetType::Scene, Bytes("{}")}}, {"Login"}), "scene Login"},
        {BuildBundle({{"Big", AssetType::TextAsset, std::vector<std::uint8_t>(5000, 'z')}}),
         "asset Big: entry too large: assets/0"},
        {archive(R"({"assets": [{"name": "A", "type": "TextAsset", "entry": "missing"}]})"),
         "asset A: missing entry missing"},
        {archive(R"({"assets": [{"name": "A", "type": "TextAsset", "entry": "a"}, {"name": 7}]})"),
         "bundle.json asset 1 name must be a text"},
        {archive(R"({"assets": [{"name": "A", "entry": "a"}]})"), "bundle.json asset 0 has no type"},
        {archive(R"({"assets": {"name": "A"}})"), "bundle.json has no list of assets"},
        {archive(R"({"assets": [], "scenes": [1]})"), "bundle.json scene 0 must be a text"},
        {archive(R"({"assets": [)" + std::string(200, ' ') + "]"), "bundle.json is not JSON"},
        {archive(R"({"assets": [)" + nine + "]}"), "bundle.json lists more assets than a bundle may hold"},
    };
    AssetBundle::limits().maxInflatedBytes = 4096;
    AssetBundle::limits().maxEntries = 8;
    for (const Case& c : cases) {
        const auto path = Write("bad.orvex3d", c.bytes);
        // The three ways a bundle can be named in a message: by the given name when opened from
        // memory, by the path when a file has no name, and by the name with the path in brackets
        // when it has both. Each pair holds the expected label and the call that should produce
        // it.
        const std::pair<std::string, std::function<std::shared_ptr<AssetBundle>()>> opens[] = {
            {"ui/login.orvex3d",
             [&] { return AssetBundle::LoadFromMemory(c.bytes.data(), c.bytes.size(), "ui/login.orvex3d"); }},
            {path, [&] { return AssetBundle::LoadFromFile(path); }},
            {"ui/login.orvex3d (" + path + ")",
             [&] { return AssetBundle::LoadFromFile(path, 0, -1, "ui/login.orvex3d"); }},
        };
        for (const auto& [bundle, open] : opens) {
            errors.clear();
            EXPECT_EQ(open(), nullptr) << c.reason;
            ASSERT_EQ(errors.size(), 1u) << c.reason;
            // rfind with position 0 matches only at the start, so this is a prefix test. The first
            // case opened from memory has to begin "Unable to open asset bundle ui/login.orvex3d:
            // texture T: not a PNG".
            EXPECT_EQ(errors[0].rfind("Unable to open asset bundle " + bundle + ": " + c.reason, 0), 0u)
                << errors[0];
        }
    }
}

TEST_F(AssetBundleTest, UnloadKeepsOrDestroysLoadedAssets) {
    const auto path = Write("b.orvex3d", BuildBundle({{"A", AssetType::TextAsset, Bytes("a")},
                                                      {"B", AssetType::TextAsset, Bytes("b")}}));
    const auto keep = AssetBundle::LoadFromFile(path);
    const auto a = keep->LoadAsset("A");
    // False lets go of the bundle but leaves the assets already handed out: A still has its text,
    // while B, which was never loaded, can no longer be had.
    keep->Unload(false);
    EXPECT_FALSE(IsNull(a));
    EXPECT_EQ(std::static_pointer_cast<TextAsset>(a)->text(), "a");
    EXPECT_TRUE(keep->unloaded());
    EXPECT_EQ(keep->LoadAsset("B"), nullptr);
    EXPECT_TRUE(keep->GetAllAssetNames().empty());

    const auto drop = AssetBundle::LoadFromFile(path);
    const auto b = drop->LoadAsset("B");
    drop->Unload(true);
    // The test still holds a pointer to the asset, so it is IsNull, not the pointer's own value,
    // that tells it has been destroyed.
    EXPECT_TRUE(IsNull(b));
}

TEST_F(AssetBundleTest, ScenesAreRegisteredWhileTheBundleIsOpen) {
    const auto path =
        Write("s.orvex3d", BuildBundle({{"Login", AssetType::Scene,
                                         Bytes(R"({"objects": [{"name": "Canvas", "components": []}]})")}},
                                       {"Login"}));
    // Opening the bundle is enough to register its scenes; no asset has to be loaded first.
    // Unloading withdraws them even when loaded assets are kept.
    auto bundle = AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"Login"}));
    EXPECT_TRUE(SceneManager::HasScene("Login"));
    bundle->Unload(false);
    EXPECT_FALSE(SceneManager::HasScene("Login"));

    // A bundle opened later with a scene of the same name takes the name over: the first one's unload
    // withdraws nothing of the second's, the second's own unload withdraws it.
    auto first = AssetBundle::LoadFromFile(path);
    // Opening the same file again gives a second bundle with its own claim on "Login", so the
    // order of the two unloads decides what each step below sees.
    auto second = AssetBundle::LoadFromFile(path, 0, -1, "again.orvex3d");
    ASSERT_TRUE(first && second);
    first->Unload(false);
    EXPECT_TRUE(SceneManager::HasScene("Login"));
    second->Unload(false);
    EXPECT_FALSE(SceneManager::HasScene("Login"));
}

TEST_F(AssetBundleTest, RequestsFinishOnTheirSecondPoll) {
    const auto path = Write("b.orvex3d", BuildBundle({{"A", AssetType::TextAsset, Bytes("a")}}));
    const auto request = AssetBundle::LoadFromFileAsync(path);
    EXPECT_EQ(request->progress(), 0.0f);
    // Asking isDone is what moves the request on, so these lines depend on their order: the first
    // call answers false, the second true, and only then does progress read 1.
    EXPECT_FALSE(request->isDone());
    EXPECT_TRUE(request->isDone());
    EXPECT_EQ(request->progress(), 1.0f);
    const auto bundle = request->assetBundle();
    ASSERT_TRUE(bundle);

    const auto forced = AssetBundle::LoadFromFileAsync(path);  // taken at once, without polling
    EXPECT_TRUE(forced->assetBundle());

    // An asset request follows the same two polls, and ends with the very object a direct
    // LoadAsset returns, again whatever the case of the name.
    const auto assetRequest = bundle->LoadAssetAsync("a");
    EXPECT_FALSE(assetRequest->isDone());
    EXPECT_TRUE(assetRequest->isDone());
    EXPECT_EQ(assetRequest->asset(), bundle->LoadAsset("A"));
    // A file that does not exist still yields a request; the failure shows only as a null bundle
    // when the result is taken.
    EXPECT_EQ(AssetBundle::LoadFromFileAsync((dir / "none").string())->assetBundle(), nullptr);
}

}  // namespace
}  // namespace engine
