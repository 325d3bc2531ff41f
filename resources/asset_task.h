// The load task of one asset: first its bundle (through the bundle cache), then the asset by name
// and type.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/asset_bundle.h"
#include "resources/bundle_task.h"
#include "resources/i_load_manager.h"
#include "resources/load_task.h"

namespace res {

class AssetTask : public LoadTask {
  public:
    static constexpr float BUNDLE_PERCENT = 0.8f;  // the share of the progress the bundle stage covers

    // loadManager is kept so that a task whose bundle task was destroyed can take a bundle task again.
    AssetTask(std::string name, std::shared_ptr<BundleTask> bundleTask, engine::AssetType assetType,
              std::string path, LoadSource source, ILoadManager* loadManager);

    std::string name;  // empty: the bundle's first asset
    std::shared_ptr<BundleTask> bundleTask;
    std::shared_ptr<engine::AssetBundleRequest> request;
    std::optional<std::string> m_Error;
    bool m_IsDone = false;

    // The path under LoadManagerUtils::PathEquals, and either name empty or the names equal ignoring
    // case; the source is not compared.
    bool PathEquals(const std::string& otherPath, const std::string& otherName, LoadSource otherSource) const;
    void SetDone(std::shared_ptr<engine::Object> asset);
    void ForceDone();

    bool MoveNext() override;
    float progress() override;
    std::string error() override { return m_Error.value_or(""); }
    bool isDone() override { return m_IsDone; }
    void Destroy() override;

  private:
    // The asset name to load from the bundle: name, or the first asset's; nullopt when the bundle
    // holds no asset at all.
    std::optional<std::string> AssetName(const engine::AssetBundle& bundle) const;
    void FinishWith(std::shared_ptr<engine::Asset> asset);
    void FailBundle();
    // A bundle task for a task whose bundle task was destroyed: it takes one reference, in place of
    // the one its destroyed bundle task still counts.
    std::shared_ptr<BundleTask> TakeBundleAgain(bool synchronous);

    ILoadManager* loadManager_;
    std::weak_ptr<BundleTask> destroyedBundle_;  // the bundle task Destroy forgot
};

}  // namespace res
