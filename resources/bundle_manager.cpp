/*
 * Keeps loaded bundles in one shared cache and counts the references on them. Both load routes
 * look in the cache first; on a miss they load the direct dependencies recursively, then the
 * bundle itself, and only then cache the new task. A load of a cached bundle raises that bundle's
 * count alone, not those of its dependencies. Unloading mirrors this: the dependencies lose a
 * reference only when the last one on their user goes. Init has to run before other loads for
 * dependencies to be followed.
 */
#include "resources/bundle_manager.h"

#include <algorithm>

#include "engine/log.h"

namespace res {
namespace {

// The bundles whose dependencies are being loaded, outermost first: a dependency already on it would
// close a cycle, which the manifest must not have; it is logged and not followed.
std::vector<std::string>& LoadingChain() {
    static std::vector<std::string> chain;
    return chain;
}

bool ClosesCycle(const std::string& dependency) {
    auto& chain = LoadingChain();
    const auto it = std::find_if(chain.begin(), chain.end(), [&](const std::string& p) {
        return LoadManagerUtils::PathEquals(p, dependency);
    });
    if (it == chain.end()) return false;
    // With A, B, C on the chain and B as the dependency, the log shows B -> C -> B; A is left out
    // because it is not part of the cycle.
    std::string cycle;
    for (auto c = it; c != chain.end(); ++c) cycle += *c + " -> ";
    engine::Debug::LogError("bundle dependency cycle: " + cycle + dependency);
    return true;
}

// Loads the direct dependencies of path with load and hands them to the task.
template <class Load>
void LoadDependencies(BundleTask& task, const std::string& path, Load load) {
    std::vector<std::shared_ptr<BundleTask>> tasks;
    // Pushed before the loop so that nested loads see this bundle. It is not cached until its
    // dependencies are, so a cache lookup could not end a cycle and the recursion would go on
    // without end.
    LoadingChain().push_back(path);
    for (const std::string& dependency : BundleManager::GetDirectDependencies(path)) {
        if (ClosesCycle(dependency)) continue;
        tasks.push_back(load(dependency));
        // Recorded only for dependencies really loaded, so that unloading gives back exactly the
        // references taken here.
        task.heldDependencies.push_back(dependency);
    }
    LoadingChain().pop_back();
    task.SetDependencies(std::move(tasks));
}

}  // namespace

std::shared_ptr<engine::AssetBundleManifest> BundleManager::manifest;
std::vector<std::shared_ptr<BundleTask>> BundleManager::m_Cache;

std::vector<std::string> BundleManager::GetDirectDependencies(const std::string& path) {
    // The static pointer can outlast the engine object behind it, so both are tested.
    if (!manifest || manifest->destroyed()) return {};
    return manifest->GetDirectDependencies(path);
}

void BundleManager::Init(ILoadManager& loadManager, const std::string& manifestName) {
    // This takes a reference on the root bundle that Init does not give back.
    const auto task = LoadTask(loadManager, manifestName, LoadSource::Auto);
    const auto root = task->bundle();
    manifest = root ? std::dynamic_pointer_cast<engine::AssetBundleManifest>(
                          root->LoadAsset(kManifestAssetName, engine::AssetType::Manifest))
                    : nullptr;
    if (!manifest) {
        engine::Debug::LogError(std::string("no ") + kManifestAssetName + " in the root bundle " +
                                manifestName);
    }
}

std::shared_ptr<BundleTask> BundleManager::FindCache(const std::string& path, LoadSource source) {
    for (const auto& task : m_Cache) {
        if (task->PathEquals(path, source)) return task;
    }
    return nullptr;
}

std::shared_ptr<BundleTask> BundleManager::LoadTask(ILoadManager& loadManager, const std::string& path,
                                                    LoadSource source) {
    if (auto cached = FindCache(path, source)) {
        ++cached->referenceCount;
        // The cached task may come from LoadAsync and still be pending, but a synchronous caller
        // expects a finished one.
        cached->ForceDone();
        return cached;
    }
    auto task = std::make_shared<BundleTask>();
    LoadDependencies(*task, path, [&](const std::string& d) { return LoadTask(loadManager, d, source); });
    task->path = path;
    task->source = source;
    task->SetDone(loadManager.LoadAssetBundle(path, source));
    m_Cache.push_back(task);
    return task;
}

std::shared_ptr<BundleTask> BundleManager::LoadAsync(ILoadManager& loadManager, const std::string& path,
                                                     LoadSource source) {
    if (auto cached = FindCache(path, source)) {
        ++cached->referenceCount;
        return cached;
    }
    auto task = std::make_shared<BundleTask>();
    LoadDependencies(*task, path, [&](const std::string& d) { return LoadAsync(loadManager, d, source); });
    task->request = loadManager.LoadAssetBundleAsync(path, source);
    task->path = path;
    task->source = source;
    // Cached while still pending, so a second request for the bundle shares this task instead of
    // starting another load.
    m_Cache.push_back(task);
    return task;
}

void BundleManager::UnloadAssetBundles(const std::string& path, LoadSource source) {
    const auto task = FindCache(path, source);
    if (!task) return;
    // The comparison sees the count before the decrement: 2 becomes 1 and returns, 1 becomes 0 and
    // goes on to the release.
    if (task->referenceCount-- != 1) return;  // a count at 0 or below keeps falling
    task->ReleaseBundleAssets();
    // The local task pointer keeps the object alive past the erase, as the loop below still reads
    // its heldDependencies.
    m_Cache.erase(std::find(m_Cache.begin(), m_Cache.end(), task));
    // The references this bundle holds are on the dependencies it took, which leave out an edge that
    // would close a cycle.
    for (const std::string& dependency : task->heldDependencies) UnloadAssetBundles(dependency, source);
}

void BundleManager::UnloadAllAssetBundles(bool unloadAsset) {
    // Reference counts are ignored here. The tasks are moved out first, so the shared cache is
    // already empty while they are released.
    const auto cache = std::move(m_Cache);
    m_Cache.clear();
    for (const auto& task : cache) {
        if (unloadAsset) {
            task->ReleaseBundleAssets();
        } else {
            task->Destroy();
        }
    }
}

}  // namespace res
