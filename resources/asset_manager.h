// The process-wide asset cache: one task per (bundle path, asset name), so the same asset is not
// requested twice. Main thread only; the cache is never emptied as a whole.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "resources/asset_task.h"
#include "resources/i_load_manager.h"

namespace res {

class AssetManager {
  public:
    static std::vector<std::shared_ptr<AssetTask>> m_Cache;

    static std::shared_ptr<AssetTask> FindCache(const std::string& path, const std::string& name,
                                                LoadSource source);
    // Synchronous: takes one bundle reference on every call; null when the bundle or asset is missing.
    static std::shared_ptr<engine::Object> Load(ILoadManager& loadManager, const std::string& path,
                                                const std::string& name, engine::AssetType assetType,
                                                LoadSource source);
    // Stepped: a cached task is returned as it is; a new one takes one bundle reference.
    static std::shared_ptr<LoadTask> LoadAsync(ILoadManager& loadManager, const std::string& path,
                                               const std::string& name, engine::AssetType assetType,
                                               LoadSource source);
    static std::shared_ptr<engine::AssetBundle> GetAssetBundle(const std::string& path,
                                                               const std::string& name, LoadSource source);
    // Gives back one bundle reference and forgets the task.
    static void UnloadAsset(const std::string& path, const std::string& name, LoadSource source);
};

}  // namespace res
