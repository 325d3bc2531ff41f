// The process-wide bundle cache: one counted task per bundle path, each holding a reference on its
// direct dependencies as the root bundle's manifest names them. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "resources/bundle_task.h"
#include "resources/i_load_manager.h"

namespace res {

class BundleManager {
  public:
    static constexpr const char* kManifestAssetName = "AssetBundleManifest";

    static std::shared_ptr<engine::AssetBundleManifest> manifest;
    static std::vector<std::shared_ptr<BundleTask>> m_Cache;

    // Loads the root bundle and takes its manifest; without the root bundle there is no manifest
    // (an error in the log) and loads follow no dependencies.
    static void Init(ILoadManager& loadManager, const std::string& manifestName);
    static std::shared_ptr<BundleTask> FindCache(const std::string& path, LoadSource source);
    // Synchronous load: one reference, the dependencies first.
    static std::shared_ptr<BundleTask> LoadTask(ILoadManager& loadManager, const std::string& path,
                                                LoadSource source);
    // Stepped load: one reference; a new task is not done until stepped or forced.
    static std::shared_ptr<BundleTask> LoadAsync(ILoadManager& loadManager, const std::string& path,
                                                 LoadSource source);
    // Drops one reference; the last one releases the bundle with its assets and then the references
    // it held on its dependencies.
    static void UnloadAssetBundles(const std::string& path, LoadSource source);
    // Releases every cached bundle (with its assets when unloadAsset) and empties the cache.
    static void UnloadAllAssetBundles(bool unloadAsset);

    // The manifest's direct dependencies of a bundle, in order; none without a manifest.
    static std::vector<std::string> GetDirectDependencies(const std::string& path);
};

}  // namespace res
