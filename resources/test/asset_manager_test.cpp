/*
 * Checks the asset cache together with the bundle cache beneath it, using a fake loader whose
 * requests the tests finish by setting their stage or done flag. A test loads an asset at once or
 * through a task driven by MoveNext or ForceDone, then reads the bundle's reference count to see
 * what the load took and what UnloadAsset gave back. Both caches are static and so shared by
 * everything in the process, which is why tests that need a fresh asset task clear
 * AssetManager::m_Cache first.
 */
#include "resources/asset_manager.h"

#include <gtest/gtest.h>

#include "resources/bundle_manager.h"
#include "resources/test/fake_load_manager.h"

namespace res {
namespace {

using testing::CleanCaches;
using testing::FakeLoadManager;

std::string Text(const std::shared_ptr<engine::Object>& o) {
    const auto t = std::dynamic_pointer_cast<engine::TextAsset>(o);
    return t ? t->text() : "null";
}

class AssetManagerTest : public ::testing::Test {
  protected:
    AssetManagerTest() {
        loader.Add("ui/login.orvex3d", {{"First", "first"}, {"Second", "second"}});
        // A bundle that opens but holds no assets, so a load from it fails at the asset and not at
        // the bundle.
        loader.bundles["empty.orvex3d"] = engine::BuildBundle({});
    }
    // Returns -999 for a path that is not cached, which cannot be mistaken for a count these tests
    // reach.
    int Count(const std::string& path) {
        const auto task = BundleManager::FindCache(path, LoadSource::Auto);
        return task ? task->referenceCount : -999;
    }

    CleanCaches clean;
    FakeLoadManager loader;
};

TEST_F(AssetManagerTest, SyncLoadsTakeAReferenceEachTime) {
    EXPECT_EQ(Text(AssetManager::Load(loader, "ui/login", "second", engine::AssetType::TextAsset,
                                      LoadSource::Auto)),
              "second");
    EXPECT_EQ(Text(AssetManager::Load(loader, "ui/login.orvex3d", "Second", engine::AssetType::Object,
                                      LoadSource::Auto)),
              "second");
    // Both loads reach the same bundle although one path lacks the suffix, and each adds a
    // reference, giving 2. They also share one asset entry, since "second" and "Second" differ
    // only in case.
    EXPECT_EQ(Count("ui/login.orvex3d"), 2);
    EXPECT_EQ(AssetManager::m_Cache.size(), 1u);
    EXPECT_EQ(AssetManager::GetAssetBundle("UI/Login", "second", LoadSource::Auto),
              BundleManager::FindCache("ui/login.orvex3d", LoadSource::Auto)->bundle());

    AssetManager::UnloadAsset("UI\\Login", "SECOND", LoadSource::Auto);  // any case, no suffix
    EXPECT_EQ(Count("ui/login.orvex3d"), 1);
    EXPECT_TRUE(AssetManager::m_Cache.empty());
    AssetManager::UnloadAsset("ui/login", "second", LoadSource::Auto);  // no longer cached: nothing
    EXPECT_EQ(Count("ui/login.orvex3d"), 1);

    EXPECT_EQ(AssetManager::Load(loader, "ui/login", "Nope", engine::AssetType::Object, LoadSource::Auto),
              nullptr);
    // An empty name matches a task already cached for the bundle, so the cache is emptied to make
    // this load pick the bundle's first asset itself.
    AssetManager::m_Cache.clear();
    EXPECT_EQ(Text(AssetManager::Load(loader, "ui/login", "", engine::AssetType::Object, LoadSource::Auto)),
              "first");
    EXPECT_EQ(AssetManager::Load(loader, "missing", "x", engine::AssetType::Object, LoadSource::Auto),
              nullptr);
    EXPECT_EQ(Count("missing.orvex3d"), 1);  // the reference stays taken
}

TEST_F(AssetManagerTest, CacheMatchesEmptyNames) {
    AssetManager::LoadAsync(loader, "ui/login", "Second", engine::AssetType::Object, LoadSource::Auto);
    const auto any =
        AssetManager::LoadAsync(loader, "ui/login", "", engine::AssetType::Object, LoadSource::Auto);
    EXPECT_EQ(static_cast<AssetTask&>(*any).name, "Second");  // an empty name matches the first task
    EXPECT_EQ(AssetManager::FindCache("UI/LOGIN.orvex3d", "", LoadSource::Auto).get(), any.get());
    // "first" exists in the bundle, but only "Second" has been asked for, so the cache has no
    // match.
    EXPECT_EQ(AssetManager::FindCache("ui/login.orvex3d", "first", LoadSource::Auto), nullptr);
    // Now the other direction: a task cached under an empty name answers a lookup for any name in
    // its bundle.
    AssetManager::m_Cache.clear();
    AssetManager::LoadAsync(loader, "ui/login", "", engine::AssetType::Object, LoadSource::Auto);
    EXPECT_NE(AssetManager::FindCache("ui/login.orvex3d", "anything", LoadSource::Auto), nullptr);
}

TEST_F(AssetManagerTest, SteppedLoadsShareATaskAndReportProgress) {
    const auto task =
        AssetManager::LoadAsync(loader, "ui/login", "Second", engine::AssetType::Object, LoadSource::Auto);
    EXPECT_EQ(
        AssetManager::LoadAsync(loader, "ui/login", "second", engine::AssetType::Object, LoadSource::Auto),
        task);
    // The second LoadAsync returned the existing task without taking another reference, unlike a
    // repeated synchronous load.
    EXPECT_EQ(Count("ui/login.orvex3d"), 1);

    loader.requests["ui/login.orvex3d"]->stage = 0.5f;
    EXPECT_TRUE(task->MoveNext());
    // The bundle's part of the load counts for 0.8 of the progress: a request at 0.5 gives 0.5 *
    // 0.8 = 0.4, and a finished bundle gives the 0.8 seen below.
    EXPECT_FLOAT_EQ(task->progress(), 0.4f);
    loader.requests["ui/login.orvex3d"]->done = true;
    EXPECT_TRUE(task->MoveNext());  // the asset request starts and finishes on the next step
    EXPECT_FLOAT_EQ(task->progress(), 0.8f);
    EXPECT_FALSE(task->MoveNext());
    EXPECT_EQ(Text(task->resource), "second");
    EXPECT_EQ(task->error(), "");
    EXPECT_EQ(task->progress(), 1.0f);
}

TEST_F(AssetManagerTest, FailuresEndTheTaskWithTheirMessage) {
    struct Case {
        std::string path, name, error;
        bool stepped;
    };
    // Each failure runs once stepped and once forced, because both ways must end with the same
    // message. In the "empty" cases the name is empty too, which leaves two blanks in the text.
    const Case cases[] = {
        {"missing", "x", "bundle not exist! missing.orvex3d", true},
        {"missing", "x", "bundle not exist! missing.orvex3d", false},
        {"ui/login", "Nope", "asset Nope not exist!", true},
        {"ui/login", "Nope", "asset Nope not exist!", false},
        {"empty", "", "asset  not exist!", true},
        {"empty", "", "asset  not exist!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + "/" + c.name + (c.stepped ? " stepped" : " forced"));
        // Without this a case would get back the finished task of the case before it.
        AssetManager::m_Cache.clear();
        const auto task =
            AssetManager::LoadAsync(loader, c.path, c.name, engine::AssetType::Object, LoadSource::Auto);
        if (c.stepped) {
            for (auto& [path, request] : loader.requests) request->done = true;
            // The limit of five steps turns a task that never ends into a failed check instead of
            // a hanging test.
            for (int i = 0; i < 5 && task->MoveNext(); ++i) {
            }
        } else {
            static_cast<AssetTask&>(*task).ForceDone();
        }
        EXPECT_TRUE(task->isDone());
        EXPECT_EQ(task->resource, nullptr);
        EXPECT_EQ(task->error(), c.error);
    }
}

TEST_F(AssetManagerTest, ADestroyedTaskTakesABundleTaskAgain) {
    auto task =
        AssetManager::LoadAsync(loader, "ui/login", "First", engine::AssetType::Object, LoadSource::Auto);
    static_cast<AssetTask&>(*task).ForceDone();
    const auto asset = std::dynamic_pointer_cast<engine::Asset>(task->resource);
    // Destroy leaves the task not done and without its bundle task, so the steps below must obtain
    // one again before the task can end.
    task->Destroy();
    EXPECT_FALSE(task->isDone());
    EXPECT_EQ(task->resource, nullptr);
    EXPECT_EQ(static_cast<AssetTask&>(*task).bundleTask, nullptr);
    EXPECT_FALSE(engine::IsNull(asset));  // the bundle went, keeping the assets loaded from it
    int steps = 0;
    while (task->MoveNext() && steps < 5) ++steps;
    EXPECT_TRUE(task->isDone());  // it ends instead of waiting for ever
}

TEST_F(AssetManagerTest, ATaskUsedAgainAfterDestroyHoldsOneReferenceThatUnloadGivesBack) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "stepped");
        auto task = std::static_pointer_cast<AssetTask>(
            AssetManager::LoadAsync(loader, "ui/login", "First", engine::AssetType::Object, LoadSource::Auto));
        task->ForceDone();
        ASSERT_EQ(Count("ui/login.orvex3d"), 1);
        // Each round destroys the task and completes it again. The count must be 1 after both
        // rounds: a reference taken anew each time without giving back the old one would show as
        // 2, then 3.
        for (int use = 0; use < 2; ++use) {  // destroyed and used again twice
            task->Destroy();
            if (forced) {
                task->ForceDone();
            } else {
                for (int steps = 0; task->MoveNext() && steps < 5; ++steps) {
                }
            }
            EXPECT_TRUE(task->isDone());
            EXPECT_EQ(Count("ui/login.orvex3d"), 1);
        }
        // One unload takes the count from 1 to 0, which removes the bundle from the cache and lets
        // the next pass start afresh.
        AssetManager::UnloadAsset("ui/login", "First", LoadSource::Auto);
        EXPECT_EQ(BundleManager::FindCache("ui/login.orvex3d", LoadSource::Auto), nullptr)
            << "no reference is left behind";
    }
}

TEST_F(AssetManagerTest, ATaskUsedAgainAfterItsBundleLeftTheCacheTakesANewReference) {
    auto task = std::static_pointer_cast<AssetTask>(
        AssetManager::LoadAsync(loader, "ui/login", "First", engine::AssetType::Object, LoadSource::Auto));
    task->ForceDone();
    task->Destroy();
    // Empties the bundle cache while the asset task stays in its own cache, so the reference the
    // task held is gone. The next ForceDone has to load the bundle again, and the new entry starts
    // at 1.
    BundleManager::UnloadAllAssetBundles(false);
    task->ForceDone();
    EXPECT_EQ(Text(task->resource), "first");
    EXPECT_EQ(Count("ui/login.orvex3d"), 1);
    AssetManager::UnloadAsset("ui/login", "First", LoadSource::Auto);
    EXPECT_EQ(BundleManager::FindCache("ui/login.orvex3d", LoadSource::Auto), nullptr);
}

}  // namespace
}  // namespace res
