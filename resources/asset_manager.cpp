/*
 * Loads named assets out of bundles and remembers their tasks in m_Cache, which blocking and
 * asynchronous loads share. A new request gets its bundle's task from BundleManager and wraps it
 * in an AssetTask, which stays cached until UnloadAsset removes it.
 */
#include "resources/asset_manager.h"

#include <algorithm>

#include "resources/bundle_manager.h"

namespace res {
namespace {

// "data" and names with the bundle suffix stay as they are; anything else gets the suffix. Not
// lower-cased: callers pass names already formed by GetRealPath.
std::string CompletePath(const std::string& path) {
    const std::string_view suffix = LoadManagerUtils::kBundleSuffix;
    if (path == LoadManagerUtils::DATA || path.ends_with(suffix)) return path;
    return path + std::string(suffix);
}

}  // namespace

std::vector<std::shared_ptr<AssetTask>> AssetManager::m_Cache;

// The asset type is not part of the lookup, so a repeated request gets the task made with the
// first request's type.
std::shared_ptr<AssetTask> AssetManager::FindCache(const std::string& path, const std::string& name,
                                                   LoadSource source) {
    for (const auto& task : m_Cache) {
        if (task->PathEquals(path, name, source)) return task;
    }
    return nullptr;
}

// The bundle is requested before the cache is searched, even for a cached asset; LoadAsync does it
// the other way round.
std::shared_ptr<engine::Object> AssetManager::Load(ILoadManager& loadManager, const std::string& rawPath,
                                                   const std::string& name, engine::AssetType assetType,
                                                   LoadSource source) {
    const std::string path = CompletePath(rawPath);
    const auto bundleTask = BundleManager::LoadTask(loadManager, path, source);
    // Nothing has been cached yet, so a later call tries the bundle again.
    if (!bundleTask->bundle()) return nullptr;
    auto task = FindCache(path, name, source);
    if (!task) {
        task = std::make_shared<AssetTask>(name, bundleTask, assetType, path, source, &loadManager);
        m_Cache.push_back(task);
    }
    // A cached task may come from LoadAsync and still be unfinished, so it is completed before its
    // resource is read.
    task->ForceDone();
    return task->resource;
}

std::shared_ptr<LoadTask> AssetManager::LoadAsync(ILoadManager& loadManager, const std::string& rawPath,
                                                  const std::string& name, engine::AssetType assetType,
                                                  LoadSource source) {
    const std::string path = CompletePath(rawPath);
    if (auto cached = FindCache(path, name, source)) return cached;
    const auto bundleTask = BundleManager::LoadAsync(loadManager, path, source);
    auto task = std::make_shared<AssetTask>(name, bundleTask, assetType, path, source, &loadManager);
    m_Cache.push_back(task);
    return task;
}

// Starts no load: null unless the asset itself was requested before. GetRealPath must give the
// same text as the completed path that the load stored, or the task is not found.
std::shared_ptr<engine::AssetBundle> AssetManager::GetAssetBundle(const std::string& path,
                                                                  const std::string& name,
                                                                  LoadSource source) {
    const auto task = FindCache(LoadManagerUtils::GetRealPath(path), name, source);
    if (!task || !task->bundleTask) return nullptr;
    return task->bundleTask->bundle();
}

void AssetManager::UnloadAsset(const std::string& path, const std::string& name, LoadSource source) {
    const auto task = FindCache(LoadManagerUtils::GetRealPath(path), name, source);
    if (!task) return;
    // Uses the path stored in the task, the same one its bundle was requested under.
    BundleManager::UnloadAssetBundles(task->path, source);
    m_Cache.erase(std::find(m_Cache.begin(), m_Cache.end(), task));
}

}  // namespace res
