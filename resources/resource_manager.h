// The manager through which the client and the scripts reach game data: it owns the container load
// manager, loads the bundle manifest, loads assets and scenes from bundles, and forwards plain file
// queries. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/base.h"
#include "engine/asset_bundle.h"
#include "engine/routine.h"
#include "engine/scene_manager.h"
#include "resources/i_load_manager.h"
#include "resources/load_task.h"

namespace res {

class ResourceManager : public core::Manager {
  public:
    ResourceManager();
    ~ResourceManager() override;

    ILoadManager& loadManager() const { return *loadManager_; }
    // The bundle path, without the bundle suffix, of the scene last loaded through this manager.
    const std::optional<std::string>& currentSceneBundlePath() const { return currentSceneBundlePath_; }

    void AppendVFS(const std::string& path);
    // Empties the bundle cache (keeping loaded assets) and, outside editor mode, loads the manifest.
    void Initialize(const std::string& manifestName);
    std::shared_ptr<engine::Object> LoadAsset(const std::string& path, const std::string& name = {},
                                              engine::AssetType assetType = engine::AssetType::Object,
                                              LoadSource source = LoadSource::Auto);
    std::shared_ptr<LoadTask> LoadAssetAsync(const std::string& path, const std::string& name = {},
                                             engine::AssetType assetType = engine::AssetType::Object,
                                             LoadSource source = LoadSource::Auto);
    // Loads the scene's bundle "<path>.orvex" and asks the engine for the scene named by the path's
    // last component; the load completes on a later frame.
    void LoadScene(const std::string& loadScenePath, bool isAdditive);
    // The stepped form, for the caller to run as a routine: the bundle
    // "scenes/assetbundle/<name>.orvex", then the scene named loadSceneName.
    engine::Routine LoadSceneAsync(std::string loadSceneName, bool isAdditive);

    // The end of a run, once the managers are gone: every cached bundle unloaded with its assets (its
    // scenes withdrawn from the scene manager), the manifest forgotten, the asset cache emptied. The
    // caches are process-wide and their bundles call into the engine as they go, so they are emptied
    // here rather than left to static destruction.
    static void ReleaseCaches();

    bool FileExists(const std::string& path, bool isAssetbundle);
    std::int64_t GetFileSize(const std::string& path);
    std::optional<ByteArray> LoadData(const std::string& path);
    std::string LoadText(const std::string& path, LoadSource source,
                         TextEncoding encoding = TextEncoding::UTF8);

  private:
    void ReleasePreviousSceneBundle(const std::string& next);

    std::unique_ptr<ILoadManager> loadManager_;
    std::optional<std::string> currentSceneBundlePath_;
    std::shared_ptr<engine::SceneBundleResolver> sceneResolver_;
};

}  // namespace res
