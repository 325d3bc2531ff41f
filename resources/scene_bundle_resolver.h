// The scene loader's way to the bundle cache: a scene's "bundle:asset" references are looked up in the
// bundles the cache has loaded for its own bundle's manifest dependencies, so the cache keeps counting
// and unloading them; the scene loader opens no bundle and takes no reference of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/scene_manager.h"

namespace res {

class BundleCacheSceneResolver : public engine::SceneBundleResolver {
  public:
    // The bundle's path in the cache; its own name when the cache does not hold it.
    std::string NameOf(const engine::AssetBundle& sceneBundle) const override;
    std::shared_ptr<engine::AssetBundle> FindDependency(const engine::AssetBundle& sceneBundle,
                                                        std::string_view bundle,
                                                        std::string& reason) const override;
};

}  // namespace res
