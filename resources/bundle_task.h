// The load task of one asset bundle, with the tasks of its direct dependencies.
#pragma once

#include <memory>
#include <vector>

#include "engine/asset_bundle.h"
#include "resources/load_task.h"

namespace res {

class BundleTask : public LoadTask {
  public:
    // A stepped task when request is set; referenceCount 1, not done.
    explicit BundleTask(std::shared_ptr<engine::AssetBundleCreateRequest> request = nullptr);

    std::vector<std::shared_ptr<BundleTask>> dependencies;  // direct dependencies, manifest order
    std::shared_ptr<engine::AssetBundleCreateRequest> request;
    int referenceCount = 1;
    bool m_IsDone = false;
    // The paths of the dependencies this bundle took a reference on when it was created; its release
    // gives those references back. Kept when Destroy forgets the dependency tasks.
    std::vector<std::string> heldDependencies;

    // resource when it is an asset bundle, else null.
    std::shared_ptr<engine::AssetBundle> bundle() const;

    void SetDone(std::shared_ptr<engine::AssetBundle> loaded);
    void SetDependencies(std::vector<std::shared_ptr<BundleTask>> tasks) { dependencies = std::move(tasks); }
    // Completes the task now, its dependencies first.
    void ForceDone();

    bool MoveNext() override;
    float progress() override;
    std::string error() override { return {}; }
    bool isDone() override { return m_IsDone; }
    // Unloads the bundle keeping the assets loaded from it; forgets the dependencies; not done.
    void Destroy() override;
    // Unloads the bundle with every asset loaded from it; forgets the dependencies; not done.
    void ReleaseBundleAssets();
};

}  // namespace res
