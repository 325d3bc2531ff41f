/*
 * Checks how bundles are loaded, counted and released along the dependencies in a manifest. Init
 * reads the manifest from the root bundle, so it comes before the loads; after that a load brings
 * in a bundle's dependencies, takes references on them, and the last release hands those
 * references back. The fake loader records the order in which bundles are opened and lets a test
 * finish each request by hand. The cache and the manifest are static, so each test holds a
 * CleanCaches.
 */
#include "resources/bundle_manager.h"

#include <gtest/gtest.h>

#include "resources/test/fake_load_manager.h"
#include "resources/test/log_capture.h"

namespace res {
namespace {

using testing::CleanCaches;
using testing::FakeLoadManager;
using testing::LogCapture;

class BundleManagerTest : public ::testing::Test {
  protected:
    // A depends on B and C; B on D.
    BundleManagerTest() {
        for (const char* name : {"a.orvex3d", "b.orvex3d", "c.orvex3d", "d.orvex3d"}) {
            loader.Add(name, {{"Main", name}});
        }
        // The manifest must be in the loader before Init, which opens the root bundle "data" to
        // read it.
        loader.AddManifest({{"a.orvex3d", {"b.orvex3d", "c.orvex3d"}}, {"b.orvex3d", {"d.orvex3d"}}});
        BundleManager::Init(loader, "data");
    }
    int Count(const std::string& path) {
        const auto task = BundleManager::FindCache(path, LoadSource::Auto);
        return task ? task->referenceCount : -999;  // -999: not cached
    }

    CleanCaches clean;
    FakeLoadManager loader;
};

TEST_F(BundleManagerTest, SyncLoadsCountReferencesOnDependencies) {
    const auto a = BundleManager::LoadTask(loader, "a.orvex3d", LoadSource::Auto);
    ASSERT_TRUE(a->isDone());
    ASSERT_TRUE(a->bundle());
    EXPECT_EQ(a->dependencies.size(), 2u);
    // Dependencies open before the bundle that needs them, depth first: d for b, then b, c and at
    // last a.
    EXPECT_EQ(loader.opened,
              (std::vector<std::string>{"data", "d.orvex3d", "b.orvex3d", "c.orvex3d", "a.orvex3d"}));
    EXPECT_EQ(Count("a.orvex3d"), 1);
    EXPECT_EQ(Count("b.orvex3d"), 1);
    EXPECT_EQ(Count("d.orvex3d"), 1);

    EXPECT_EQ(BundleManager::LoadTask(loader, "A.ORVEX3D", LoadSource::Auto), a);  // one entry per path
    // A lookup for Package finds the task that was loaded with Auto, so no second entry is made.
    EXPECT_EQ(BundleManager::LoadTask(loader, "a.orvex3d", LoadSource::Package), a);
    EXPECT_EQ(Count("a.orvex3d"), 3);
    // Loading a again raised only its own count. A bundle takes references on its dependencies
    // once, when it is first loaded.
    EXPECT_EQ(Count("b.orvex3d"), 1);

    const auto bBundle = BundleManager::FindCache("b.orvex3d", LoadSource::Auto)->bundle();
    BundleManager::UnloadAssetBundles("a.orvex3d", LoadSource::Auto);
    // Two releases bring a from 3 to 1, which is not yet 0, so b keeps its reference.
    BundleManager::UnloadAssetBundles("a.orvex3d", LoadSource::Auto);
    EXPECT_EQ(Count("b.orvex3d"), 1);
    BundleManager::UnloadAssetBundles("A.ORVEX3D", LoadSource::Auto);
    EXPECT_EQ(Count("a.orvex3d"), -999);
    EXPECT_EQ(Count("b.orvex3d"), -999);  // the cascade: 1 -> 0
    EXPECT_EQ(Count("d.orvex3d"), -999);
    EXPECT_TRUE(bBundle->unloaded());
    EXPECT_EQ(BundleManager::m_Cache.size(), 1u);  // the root bundle

    BundleManager::UnloadAssetBundles("nothing.orvex3d", LoadSource::Auto);  // not cached: nothing
    const auto c = BundleManager::LoadTask(loader, "c.orvex3d", LoadSource::Auto);
    // Set by hand so that the next release goes from 0 to -1. Only a release that lands exactly on
    // 0 unloads.
    c->referenceCount = 0;
    BundleManager::UnloadAssetBundles("c.orvex3d", LoadSource::Auto);
    EXPECT_EQ(Count("c.orvex3d"), -1);  // below 0 it keeps falling and unloads nothing
    EXPECT_FALSE(c->bundle()->unloaded());
}

TEST_F(BundleManagerTest, SteppedLoadsWaitForDependenciesAndCanBeForced) {
    // This one call already starts requests for a, b, c and d, which the test then moves one by
    // one.
    const auto a = BundleManager::LoadAsync(loader, "a.orvex3d", LoadSource::Auto);
    EXPECT_FALSE(a->isDone());
    EXPECT_EQ(a->progress(), 0.0f);
    loader.requests["a.orvex3d"]->stage = 0.5f;
    loader.requests["b.orvex3d"]->done = true;
    loader.requests["c.orvex3d"]->stage = 0.2f;
    loader.requests["d.orvex3d"]->done = true;
    EXPECT_TRUE(a->MoveNext());  // b finishes; c still running
    // The average of a's own request and its direct dependencies: (0.5 + 1.0 + 0.2) / 3, about
    // 0.57. d is not in the sum, as it belongs to b.
    EXPECT_FLOAT_EQ(a->progress(), (0.5f + 1.0f + 0.2f) / 3.0f);

    loader.requests["a.orvex3d"]->done = true;
    EXPECT_TRUE(a->MoveNext());  // a's own request is done, c is not
    loader.requests["c.orvex3d"]->done = true;
    EXPECT_FALSE(a->MoveNext());
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(a->bundle());
    EXPECT_EQ(a->request, nullptr);
    EXPECT_EQ(a->progress(), 1.0f);

    // A sync load of a stepped task still in flight completes it at once.
    loader.Add("y.orvex3d", {{"Main", "y"}});
    const auto y = BundleManager::LoadAsync(loader, "y.orvex3d", LoadSource::Auto);
    EXPECT_EQ(BundleManager::LoadTask(loader, "y.orvex3d", LoadSource::Auto), y);
    EXPECT_TRUE(y->isDone());
    EXPECT_TRUE(y->bundle());
    EXPECT_EQ(y->referenceCount, 2);
}

TEST_F(BundleManagerTest, MissingBundlesAreCachedDoneTasks) {
    const auto x = BundleManager::LoadTask(loader, "missing.orvex3d", LoadSource::Auto);
    EXPECT_TRUE(x->isDone());
    EXPECT_EQ(x->bundle(), nullptr);
    EXPECT_EQ(x->error(), "");
    // A missing bundle stays cached as a finished task, so the second load returns it and only
    // adds a reference.
    EXPECT_EQ(BundleManager::LoadTask(loader, "missing.orvex3d", LoadSource::Auto), x);
    EXPECT_EQ(x->referenceCount, 2);
    // Destroy makes it not done; a step then completes it at once with no bundle.
    const auto a = BundleManager::LoadTask(loader, "a.orvex3d", LoadSource::Auto);
    a->Destroy();
    EXPECT_FALSE(a->isDone());
    EXPECT_TRUE(a->dependencies.empty());
    EXPECT_FALSE(a->MoveNext());
    EXPECT_EQ(a->bundle(), nullptr);
    EXPECT_EQ(a->referenceCount, 1);
    // Its release still gives back the references it took on its dependencies.
    BundleManager::UnloadAssetBundles("a.orvex3d", LoadSource::Auto);
    EXPECT_EQ(Count("b.orvex3d"), -999);
    EXPECT_EQ(Count("c.orvex3d"), -999);
}

TEST_F(BundleManagerTest, UnloadAllKeepsOrDestroysLoadedAssets) {
    const auto a = BundleManager::LoadTask(loader, "a.orvex3d", LoadSource::Auto);
    // A second reference, so that the check of the count below shows that unloading everything
    // ignores it.
    BundleManager::LoadTask(loader, "a.orvex3d", LoadSource::Auto);
    const auto asset = a->bundle()->LoadAsset("Main");
    BundleManager::UnloadAllAssetBundles(false);
    EXPECT_TRUE(BundleManager::m_Cache.empty());
    // With false the bundle goes but the assets loaded from it live on; with true, further down,
    // they are destroyed as well.
    EXPECT_FALSE(engine::IsNull(asset));
    EXPECT_TRUE(a->bundle()->unloaded());
    EXPECT_EQ(a->referenceCount, 2);  // counts are not consulted

    // The cache is empty by now, so this makes a new task and opens the bundle again.
    const auto b = BundleManager::LoadTask(loader, "b.orvex3d", LoadSource::Auto);
    const auto bAsset = b->bundle()->LoadAsset("Main");
    BundleManager::UnloadAllAssetBundles(true);
    EXPECT_TRUE(engine::IsNull(bAsset));
}

TEST(BundleManagerCycle, LoadsEachBundleOnceAndLogsTheCycle) {
    CleanCaches clean;
    FakeLoadManager loader;
    loader.Add("a.orvex3d", {{"Main", "a"}});
    loader.Add("b.orvex3d", {{"Main", "b"}});
    loader.AddManifest({{"a.orvex3d", {"b.orvex3d"}}, {"b.orvex3d", {"a.orvex3d"}}});
    LogCapture log;
    BundleManager::Init(loader, "data");
    // Both ways of loading must treat the cycle alike. The second pass can open both bundles again
    // because the releases at the end of the first one empty the cache of them.
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "sync");
        loader.opened.clear();
        log.errors.clear();
        const auto a = async ? BundleManager::LoadAsync(loader, "a.orvex3d", LoadSource::Auto)
                             : BundleManager::LoadTask(loader, "a.orvex3d", LoadSource::Auto);
        // Completes the stepped load; the synchronous one has nothing left to do.
        a->ForceDone();
        EXPECT_EQ(loader.opened, (std::vector<std::string>{"b.orvex3d", "a.orvex3d"}));
        EXPECT_EQ(log.errors,
                  (std::vector<std::string>{"bundle dependency cycle: a.orvex3d -> b.orvex3d -> a.orvex3d"}));
        // b took no reference on a: releasing b leaves a loaded; releasing a releases b.
        BundleManager::LoadTask(loader, "b.orvex3d", LoadSource::Auto);
        // b stands at 2, one from a and one from the load just above, and drops to 1 here. Had b
        // counted a in return, a would stand at 2 and the release below could not remove it.
        BundleManager::UnloadAssetBundles("b.orvex3d", LoadSource::Auto);
        EXPECT_EQ(BundleManager::FindCache("a.orvex3d", LoadSource::Auto)->referenceCount, 1);
        BundleManager::UnloadAssetBundles("a.orvex3d", LoadSource::Auto);
        EXPECT_EQ(BundleManager::FindCache("a.orvex3d", LoadSource::Auto), nullptr);
        EXPECT_EQ(BundleManager::FindCache("b.orvex3d", LoadSource::Auto), nullptr);
    }
}

TEST(BundleManagerInit, WithoutARootBundleLoadsFollowNoDependencies) {
    CleanCaches clean;
    FakeLoadManager loader;
    loader.Add("a.orvex3d", {{"Main", "a"}});
    LogCapture log;
    BundleManager::Init(loader, "data");
    EXPECT_EQ(BundleManager::manifest, nullptr);
    EXPECT_EQ(log.errors, (std::vector<std::string>{"no AssetBundleManifest in the root bundle data"}));
    // With no manifest there is nothing to look dependencies up in, so the bundle loads alone and
    // without an error.
    EXPECT_TRUE(BundleManager::LoadTask(loader, "a.orvex3d", LoadSource::Auto)->dependencies.empty());
}

}  // namespace
}  // namespace res
