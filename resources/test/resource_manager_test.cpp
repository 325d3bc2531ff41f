/*
 * Drives a ResourceManager on a live engine object against real bundles written to a temporary
 * package folder. The fixture writes a manifest, two asset bundles and two scene bundles, then
 * calls Initialize so that the manager reads the manifest. The tests load scenes and assets
 * through the manager and watch the effect from outside: reference counts in the static bundle
 * cache, the engine's active scene and the captured log. Scene changes take effect on a later
 * frame, so the tests call Frame() before they look at the scene.
 */
#include "resources/resource_manager.h"

#include <gtest/gtest.h>

#include "engine/bundle_writer.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/scene_manager.h"
#include "engine/test/engine_fixture.h"
#include "resources/bundle_manager.h"
#include "resources/test/fake_load_manager.h"
#include "resources/test/test_folder.h"

namespace res {
namespace {

ByteArray Bytes(const std::string& s) {
    return ByteArray(s.begin(), s.end());
}

// Builds a bundle holding one scene with a single root object. For "Login" the pieces join to
// {"objects": [{"name": "LoginRoot"}]}. The second argument lists the bundle's scenes by name.
ByteArray SceneBundle(const std::string& scene) {
    return engine::BuildBundle(
        {{scene, engine::AssetType::Scene, Bytes(R"({"objects": [{"name": ")" + scene + R"(Root"}]})")}},
        {scene});
}

class ResourceManagerTest : public enginetest::EngineTest {
  protected:
    // The folders and bundles must be in place before Initialize, which reads the manifest from
    // the bundle named data.
    void SetUp() override {
        EngineTest::SetUp();
        app = std::make_unique<testing::AppFolders>(folder);
        Package("data",
                engine::BuildBundle({engine::ManifestAsset({{"ui/main.orvex3d", {"ui/common.orvex3d"}}})}));
        Package("ui/main.orvex3d",
                engine::BuildBundle({{"Main", engine::AssetType::TextAsset, Bytes("main")}}));
        Package("ui/common.orvex3d",
                engine::BuildBundle({{"Common", engine::AssetType::TextAsset, Bytes("c")}}));
        // The double suffix comes from two steps: LoadScene turns "Scenes/Login" into
        // "Scenes/Login.orvex", and the bundle cache's key is that path in lower case with
        // .orvex3d added.
        Package("scenes/login.orvex.orvex3d", SceneBundle("Login"));
        Package("scenes/assetbundle/battle.orvex.orvex3d", SceneBundle("Battle"));
        auto* object = engine::GameObject::Create("GameManager");
        // The object has to outlive scene loads, because the tests go on using manager after them.
        engine::DontDestroyOnLoad(object);  // as start-up keeps it
        manager = object->AddComponent<ResourceManager>();
        manager->Initialize("data");
    }
    void TearDown() override {
        app.reset();
        EngineTest::TearDown();
    }
    // Writing to the same path again replaces the file, which is how a test swaps the manifest
    // before a second Initialize.
    void Package(const std::string& path, const ByteArray& bytes) {
        folder.Write("package/assets/data/" + path, bytes);
    }
    // Gives -999 for a bundle that is not cached, so that case cannot be mistaken for a cached
    // task with a low count. The lookup itself leaves the count alone, and path must be the full
    // lower-case key.
    int Count(const std::string& path) {
        const auto task = BundleManager::FindCache(path, LoadSource::Auto);
        return task ? task->referenceCount : -999;
    }
    std::string ActiveScene() { return engine::SceneManager::GetActiveScene().name; }

    testing::CleanCaches clean;
    testing::TestFolder folder;
    std::unique_ptr<testing::AppFolders> app;
    ResourceManager* manager = nullptr;
};

TEST_F(ResourceManagerTest, LoadSceneKeepsOneReferenceOnTheCurrentSceneBundle) {
    manager->LoadScene("Scenes/Login", false);
    EXPECT_EQ(manager->currentSceneBundlePath(), "Scenes/Login.orvex");
    EXPECT_EQ(Count("scenes/login.orvex.orvex3d"), 1);
    Frame();
    EXPECT_EQ(ActiveScene(), "Login");  // by the path's last component, on the next frame

    manager->LoadScene("Scenes/Login", false);  // the new load adds one, the release removes one
    EXPECT_EQ(Count("scenes/login.orvex.orvex3d"), 1);

    // A scene without a bundle still becomes the current path and still releases the old bundle,
    // so Login goes from one reference to out of the cache. The failure is reported as a plain log
    // line.
    manager->LoadScene("Scenes/None", true);
    EXPECT_EQ(Count("scenes/login.orvex.orvex3d"), -999);
    EXPECT_EQ(manager->currentSceneBundlePath(), "Scenes/None.orvex");
    const auto plain = Messages(engine::LogType::Log);
    EXPECT_NE(std::find(plain.begin(), plain.end(), "Scenes/None.orvex not Exists"), plain.end());
    manager->LoadScene("Scenes/Login", false);  // releasing a bundle that was never loaded does nothing
    EXPECT_EQ(Count("scenes/login.orvex.orvex3d"), 1);
}

TEST_F(ResourceManagerTest, LoadSceneAsyncWaitsForTheBundleAndTheScene) {
    manager->LoadScene("Scenes/Login", false);
    // The async load is given just a scene name and looks under scenes/assetbundle/, whereas
    // LoadScene takes the path as it is.
    auto routine = manager->StartCoroutine(manager->LoadSceneAsync("Battle", false));
    // Ten frames at most, so a routine that never ends fails the check below instead of hanging.
    // The count is read before Frame() because the frame that completes the routine also releases
    // Login.
    for (int i = 0; i < 10 && !routine.IsDone(); ++i) {
        EXPECT_EQ(Count("scenes/login.orvex.orvex3d"), 1);  // released only once the new scene is in
        Frame();
    }
    ASSERT_TRUE(routine.IsDone());
    EXPECT_EQ(ActiveScene(), "Battle");
    EXPECT_EQ(Count("scenes/assetbundle/battle.orvex.orvex3d"), 1);
    EXPECT_EQ(Count("scenes/login.orvex.orvex3d"), -999);
    EXPECT_EQ(manager->currentSceneBundlePath(), "scenes/assetbundle/Battle.orvex");
}

// Keeps the texts its fields name.
class Sign : public engine::Component {
  public:
    // Keeps the present list when the scene data has no texts field.
    void ReadFields(const engine::ComponentFields& fields) override {
        texts = fields.GetAssets<engine::TextAsset>("texts").value_or(texts);
    }
    std::vector<std::shared_ptr<engine::TextAsset>> texts;
};

// A scene may name assets of its own bundle or of bundles the manifest lists as its dependencies.
// The first load proves both kinds, the two refused ones prove the limits.
TEST_F(ResourceManagerTest, ASceneFindsItsDependenciesAssetsInTheBundleCache) {
    engine::ComponentTypes::Register<Sign>("Sign",
                                           {engine::field::Assets("texts", engine::AssetType::TextAsset)});
    // Each town depends on the common bundle and on one that is missing; ui/main is no dependency.
    const std::vector<std::string> dependencies = {"ui/common.orvex3d", "ui/missing.orvex3d"};
    Package("data",
            engine::BuildBundle({engine::ManifestAsset({{"scenes/town.orvex.orvex3d", dependencies},
                                                        {"scenes/market.orvex.orvex3d", dependencies},
                                                        {"scenes/harbour.orvex.orvex3d", dependencies}})}));
    // Reads the manifest again, now the one with the three towns.
    manager->Initialize("data");
    // Puts ui/main in the cache, so the market case below is refused for not being a dependency
    // rather than for not being loaded.
    manager->LoadAsset("UI/Main");
    // Writes a scene bundle whose Board carries a Sign with the given JSON list, then loads it. An
    // entry is either a bare asset name from the scene's own bundle or bundle:asset.
    auto load = [&](const std::string& town, const std::string& texts) {
        const std::string scene = R"({"objects": [{"name": "Board", "components": [
            {"type": "Sign", "fields": {"texts": {"assets": )" +
                                  texts + "}}}]}]}";
        Package("scenes/" + town + ".orvex.orvex3d",
                engine::BuildBundle({{"Notice", engine::AssetType::TextAsset, Bytes("notice")},
                                     {town, engine::AssetType::Scene, Bytes(scene)}},
                                    {town}));
        // Cleared for each load, so the error count below belongs to that load alone.
        logs.clear();
        manager->LoadScene("Scenes/" + town, true);
        Frame();
    };

    load("town", R"(["Notice", "UI/Common:common"])");
    engine::GameObject* board = engine::GameObject::Find("Board");
    ASSERT_NE(board, nullptr) << (logs.empty() ? "" : logs.back().message);
    // A reference into the component, so it must not be used once board is destroyed.
    const auto& texts = board->GetComponent<Sign>()->texts;
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text(), "notice");
    // Compares pointers, not text: a second copy of the asset would fail here.
    EXPECT_EQ(texts[1],
              BundleManager::FindCache("ui/common.orvex3d", LoadSource::Auto)->bundle()->LoadAsset("Common"))
        << "the asset of the bundle the cache loaded for the scene's bundle";
    EXPECT_EQ(Count("ui/common.orvex3d"), 1) << "the scene takes no reference of its own";
    EXPECT_EQ(Count("scenes/town.orvex.orvex3d"), 1);
    // Removed so that the later search for Board cannot find this one.
    engine::Destroy(board);
    Frame();

    struct Case {
        const char* town;
        const char* texts;
        const char* reason;
    };
    const Case refused[] = {
        {"market", R"(["ui/main:Main"])",
         "ui/main.orvex3d is not a manifest dependency of scenes/market.orvex.orvex3d"},
        {"harbour", R"(["ui/missing:Gone"])", "ui/missing.orvex3d is not loaded"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.town);
        load(c.town, c.texts);
        const auto errors = Messages(engine::LogType::Error);
        // Exactly one error: the absent ui/missing dependency adds none of its own, and the
        // refused scene creates no Board at all.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::string("of bundle 'scenes/") + c.town + ".orvex.orvex3d'"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_EQ(engine::GameObject::Find("Board"), nullptr);
    }
}

TEST_F(ResourceManagerTest, AssetsAndFilesGoThroughTheLoadManager) {
    const auto main = std::dynamic_pointer_cast<engine::TextAsset>(manager->LoadAsset("UI/Main"));
    ASSERT_TRUE(main);
    EXPECT_EQ(main->text(), "main");
    EXPECT_EQ(Count("ui/common.orvex3d"), 1);  // the manifest's dependency
    EXPECT_TRUE(manager->FileExists("ui/main", true));
    EXPECT_FALSE(manager->FileExists("ui/main", false));
    EXPECT_TRUE(manager->FileExists("ui/main.orvex3d", false));
    EXPECT_GT(manager->GetFileSize("ui/main.orvex3d"), 0);
    EXPECT_TRUE(manager->LoadData("ui/main.orvex3d"));
    EXPECT_EQ(manager->LoadText("missing.txt", LoadSource::Auto), "");

    const auto task = manager->LoadAssetAsync("ui/main", "Main");
    EXPECT_EQ(task->resource, main);  // the cached task

    // Initialize empties the bundle cache, keeping loaded assets; in editor mode it loads no manifest.
    LoadManagerUtils::loadFromEditor = true;
    manager->Initialize("data");
    EXPECT_TRUE(BundleManager::m_Cache.empty());
    EXPECT_FALSE(engine::IsNull(main));
    LoadManagerUtils::loadFromEditor = false;
    // Cleared by hand, since a manifest left from an earlier Initialize would satisfy the last
    // check.
    BundleManager::manifest = nullptr;
    manager->Initialize("data");
    EXPECT_TRUE(BundleManager::manifest);
}

}  // namespace
}  // namespace res
