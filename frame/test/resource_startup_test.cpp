// The resource manager where the frame reaches it: the script reader's load manager and the state
// switch's scene load.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "binding/lua_state.h"
#include "core/app_facade_lua.h"
#include "core/trusted_digests.h"
#include "engine/bundle_writer.h"
#include "engine/text_settings.h"
#include "engine/thread_pool.h"
#include "frame/ctrl.h"
#include "frame/end_run.h"
#include "frame/lua_loader.h"
#include "frame/test/frame_fixture.h"
#include "resources/bundle_manager.h"
#include "resources/resource_manager.h"
#include "resources/test/fake_load_manager.h"
#include "resources/test/test_folder.h"
#include "resources/vfs/container_writer.h"

namespace {

using core::DigestList;
using core::TrustedDigests;

// Copies the characters as they are, without a closing zero, so sizes and digests match the source
// string.
res::ByteArray Bytes(const std::string& s) {
    return res::ByteArray(s.begin(), s.end());
}

// Sets up app folders inside a test folder and a resource manager on the facade. TearDown
// withdraws the digests and the app folders before the frame fixture goes. clean is declared
// first, so it is destroyed last, after the folder.
class ResourceStartupTest : public frametest::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        app = std::make_unique<res::testing::AppFolders>(folder);
        core::AppFacade::Instance()->AddManager<res::ResourceManager>("ResourceManager");
        resources = core::AppFacade::Instance()->resourceManager();
    }
    void TearDown() override {
        core::TrustedDigests::Install(nullptr);
        app.reset();
        FrameTest::TearDown();
    }

    res::testing::CleanCaches clean;
    res::testing::TestFolder folder;
    std::unique_ptr<res::testing::AppFolders> app;
    res::ResourceManager* resources = nullptr;
};

TEST_F(ResourceStartupTest, TheScriptReaderReadsTheAppendedContainers) {
    const std::string source = "print('from the container')";
    // The same script is written in two places with different text, so the text read back tells
    // which one was used. The container has to win over the package.
    folder.Write("package/assets/data/lua64/main.lua", "print('from the package')");
    const std::string container = app->persistent + "/android_0.vq5";
    res::WriteContainer(container, {{"lua64/main.lua", Bytes(source)}});
    resources->AppendVFS(container);

    const auto key = core::TrustedDigests::GenerateKeyPair();
    core::DigestList list;
    list.version = 1;
    // The digest is that of the container's text, so the package copy would not match it.
    list.files["lua64/main.lua"] = core::TrustedDigests::Sha256Hex(source);
    auto digests = std::make_shared<core::TrustedDigests>(key.publicHex);
    // The signature covers these exact bytes, so the one string goes both to Sign and to the list
    // loader.
    const std::string bytes = list.Serialize();
    ASSERT_TRUE(digests->LoadPackageList(bytes, core::TrustedDigests::Sign(key.privatePem, bytes)));
    core::TrustedDigests::Install(digests);

    frame::LuaLoader loader;
    // "Main.lua" goes into the pattern without doubling its ending and gives Lua64/Main.lua, while
    // the container lists lua64/main.lua: the lookup must not depend on case.
    loader.AddSearchPath("Lua64/?.lua");
    // Comparing addresses shows that the loader shares the manager's load manager, and with it the
    // containers appended above.
    EXPECT_EQ(&loader.loadManager(), &resources->loadManager());
    EXPECT_EQ(loader.ReadFile("Main.lua"), source);
}

TEST_F(ResourceStartupTest, StateSwitchesLoadTheirSceneThroughTheResourceManager) {
    // The file name is the lower-case form of the state's scene path with two endings added:
    // Scenes/Login becomes Scenes/Login.orvex for the manager and scenes/login.orvex.orvex3d on
    // disk and in the cache.
    folder.Write(
        "package/assets/data/scenes/login.orvex.orvex3d",
        engine::BuildBundle({{"Login", engine::AssetType::Scene, Bytes(R"({"objects": []})")}}, {"Login"}));
    frame::LoadStateScene("Scenes/Login");
    EXPECT_EQ(resources->currentSceneBundlePath(), "Scenes/Login.orvex");
    EXPECT_TRUE(res::BundleManager::FindCache("scenes/login.orvex.orvex3d", res::LoadSource::Auto));
    Frame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Login");
}

// The end of a run: the quit callbacks, then the managers go while the caches still hold the scene's
// bundle, then the caches are emptied and the scene is withdrawn from the scene manager.
TEST_F(ResourceStartupTest, EndRunEmptiesTheCachesOnlyOnceTheManagersAreGone) {
    folder.Write(
        "package/assets/data/scenes/probe.orvex.orvex3d",
        engine::BuildBundle(
            {{"probe", engine::AssetType::Scene, Bytes(R"({"objects": [{"name": "Thing"}]})")}}, {"probe"}));
    resources->LoadScene("scenes/probe", false);
    Frame();
    ASSERT_NE(engine::GameObject::Find("Thing"), nullptr);
    // Sits on host and records its callbacks in order. At OnDestroy it asks whether the scene is
    // still registered, which shows that host's components go before the scene is withdrawn.
    struct Watch : engine::Component {
        explicit Watch(std::vector<std::string>* seen) : seen_(seen) {}
        void OnApplicationQuit() override { seen_->push_back("quit"); }
        void OnDestroy() override {
            seen_->push_back(std::string("destroyed, scene ") +
                             (engine::SceneManager::HasScene("probe") ? "registered" : "gone"));
        }
        std::vector<std::string>* seen_;
    };
    // Kept outside the component, because EndRun destroys the component and the record is read
    // afterwards.
    std::vector<std::string> seen;
    host->AddComponent<Watch>(&seen);
    // Counted while the probe bundle is open, so the end of the run has to close exactly one.
    const int bundles = engine::AssetBundle::LoadedCount();
    frame::EndRun(*player);
    EXPECT_EQ(seen, (std::vector<std::string>{"quit", "destroyed, scene registered"}));
    EXPECT_FALSE(engine::SceneManager::HasScene("probe"));
    EXPECT_TRUE(res::BundleManager::m_Cache.empty());
    EXPECT_EQ(engine::AssetBundle::LoadedCount(), bundles - 1);
    frame::EndRun(*player);
    EXPECT_EQ(seen.size(), 2u) << "a second call does nothing more";
}

// A thread-pool task still at work when the run ends (the Firebase check's continuation starts push
// messaging there) is over before EndRun returns, so none outlives the statics it reaches.
TEST_F(ResourceStartupTest, EndRunWaitsForThreadPoolTasksThreaded) {
    // Atomic because the pool thread writes it and this thread reads it. The 100 ms sleep keeps
    // the task busy when EndRun is called, so a return without waiting would find false.
    std::atomic<bool> done{false};
    engine::ThreadPool::QueueUserWorkItem([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        done = true;
    });
    frame::EndRun(*player);
    EXPECT_TRUE(done.load());
}

TEST_F(ResourceStartupTest, LoadTMPSettingInstallsTheFontBundlesSettingsAsset) {
    engine::TextSettings::SetActive(nullptr);
    folder.Write("package/assets/data/internal/font.orvex3d",
                 engine::BuildBundle({{"TMP Settings", engine::AssetType::TextAsset, Bytes("{}")}}, {}));
    core::AppFacade::LoadTMPSetting();
    ASSERT_NE(engine::TextSettings::Active(), nullptr);
    auto asset = std::dynamic_pointer_cast<engine::Asset>(engine::TextSettings::Active());
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->name(), "TMP Settings");
    engine::TextSettings::SetActive(nullptr);
}

TEST_F(ResourceStartupTest, LoadTMPSettingWithoutTheSettingsAssetFailsTheCall) {
    engine::TextSettings::SetActive(nullptr);
    // The font bundle is there but lacks the settings asset, so the failure is about the asset and
    // not about a missing file.
    folder.Write("package/assets/data/internal/font.orvex3d",
                 engine::BuildBundle({{"Other", engine::AssetType::Object, Bytes("{}")}}, {}));
    EXPECT_THROW(core::AppFacade::LoadTMPSetting(), std::runtime_error);
    EXPECT_EQ(engine::TextSettings::Active(), nullptr);
    // A calling script gets a Lua error.
    binding::LuaState lua;
    core::RegisterAppFacadeWrappers(lua.L());
    // The arguments 1, true make find a plain text search from the first character, and
    // tostring(err) as the message shows the real error if the assertion fails.
    lua.DoString(R"(
        local ok, err = pcall(LuaFramework.AppFacade.LoadTMPSetting)
        assert(not ok and tostring(err):find("no text settings asset", 1, true), tostring(err))
    )",
                 "tmp");
    EXPECT_EQ(engine::TextSettings::Active(), nullptr);
}

}  // namespace
