/*
 * Carries one asset request through two stages: a bundle task is stepped or forced, then the
 * resulting bundle is asked for the asset and the outcome is stored. MoveNext advances a step at a
 * time through request, while ForceDone finishes whichever stage is open in one call; both end in
 * FinishWith or FailBundle. Destroy drops the result and the bundle task, and the next call that
 * needs a bundle takes it from BundleManager again.
 */
#include "resources/asset_task.h"

#include <algorithm>

#include "resources/bundle_manager.h"

namespace res {
namespace {

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // The size test must come first: this form of std::equal reads as many characters from b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

AssetTask::AssetTask(std::string assetName, std::shared_ptr<BundleTask> bundle, engine::AssetType assetType,
                     std::string bundlePath, LoadSource loadSource, ILoadManager* loadManager)
    : name(std::move(assetName)), bundleTask(std::move(bundle)), loadManager_(loadManager) {
    // These three belong to LoadTask, and members of a base class cannot stand in this initializer
    // list, so the body sets them.
    resourceType = assetType;
    path = std::move(bundlePath);
    source = loadSource;
}

bool AssetTask::PathEquals(const std::string& otherPath, const std::string& otherName, LoadSource) const {
    // An empty name on either side matches whatever the other one is.
    return LoadManagerUtils::PathEquals(path, otherPath) &&
           (name.empty() || otherName.empty() || EqualsIgnoreCase(name, otherName));
}

void AssetTask::SetDone(std::shared_ptr<engine::Object> asset) {
    resource = std::move(asset);
    m_IsDone = true;
}

std::optional<std::string> AssetTask::AssetName(const engine::AssetBundle& bundle) const {
    if (!name.empty()) return name;
    const auto names = bundle.GetAllAssetNames();
    if (names.empty()) return std::nullopt;
    return names.front();
}

void AssetTask::FinishWith(std::shared_ptr<engine::Asset> asset) {
    if (engine::IsNull(asset)) {
        resource = nullptr;
        m_Error = "asset " + name + " not exist!";
    } else {
        resource = std::move(asset);
    }
    m_IsDone = true;
}

void AssetTask::FailBundle() {
    m_Error = "bundle not exist! " + bundleTask->path;
    m_IsDone = true;
}

bool AssetTask::MoveNext() {
    if (m_IsDone) return false;
    if (!request) {
        // A destroyed task takes a bundle task again rather than waiting for ever.
        if (!bundleTask && loadManager_ != nullptr) bundleTask = TakeBundleAgain(false);
        // False from the bundle task means finished, loaded or not, so the bundle itself still has
        // to be checked.
        if (bundleTask && !bundleTask->MoveNext()) {
            const auto bundle = bundleTask->bundle();
            if (!bundle) {
                FailBundle();
                return false;
            }
            const auto assetName = AssetName(*bundle);
            if (!assetName) {
                FinishWith(nullptr);
                return false;
            }
            request = bundle->LoadAssetAsync(*assetName, resourceType);
        }
    }
    // Not an else branch: a request created just above that is already done finishes in this same
    // step.
    if (request && request->isDone()) {
        const auto asset = request->asset();
        request = nullptr;
        FinishWith(asset);
    }
    return !m_IsDone;
}

void AssetTask::ForceDone() {
    if (m_IsDone) return;
    if (request) {
        // The asset is read without asking isDone first, so this relies on the request to deliver
        // it on demand.
        const auto asset = request->asset();
        request = nullptr;
        FinishWith(asset);
        return;
    }
    if (!bundleTask) {
        if (loadManager_ == nullptr) {
            FinishWith(nullptr);
            return;
        }
        bundleTask = TakeBundleAgain(true);
    }
    bundleTask->ForceDone();
    const auto bundle = bundleTask->bundle();
    if (!bundle) {
        FailBundle();
        return;
    }
    const auto assetName = AssetName(*bundle);
    FinishWith(assetName ? bundle->LoadAsset(*assetName, resourceType) : nullptr);
}

float AssetTask::progress() {
    if (m_IsDone) return 1.0f;
    // The asset stage fills the last fifth: a request at 0.5 gives 0.8 + 0.2 * 0.5 = 0.9, while a
    // bundle at 0.5 gives 0.8 * 0.5 = 0.4.
    if (request) return BUNDLE_PERCENT + (1.0f - BUNDLE_PERCENT) * Clamp01(request->progress());
    if (bundleTask) return BUNDLE_PERCENT * Clamp01(bundleTask->progress());
    return 0.0f;
}

std::shared_ptr<BundleTask> AssetTask::TakeBundleAgain(bool synchronous) {
    auto task = synchronous ? BundleManager::LoadTask(*loadManager_, path, source)
                            : BundleManager::LoadAsync(*loadManager_, path, source);
    // While the destroyed bundle task is still cached, the reference this task took on it still
    // counts: the one just taken would be a second one that no UnloadAsset gives back.
    if (task == destroyedBundle_.lock()) --task->referenceCount;
    destroyedBundle_.reset();
    return task;
}

void AssetTask::Destroy() {
    if (bundleTask) {
        bundleTask->Destroy();
        // Held weakly because it only serves to recognise the same task later; it must not keep
        // the task alive once the bundle cache has dropped it.
        destroyedBundle_ = bundleTask;
        bundleTask = nullptr;
    }
    m_IsDone = false;
    resource = nullptr;
}

}  // namespace res
