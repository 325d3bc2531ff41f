/*
 * Loads one bundle together with the tasks it depends on, either stepped through MoveNext or at
 * once through ForceDone or SetDone. Dependencies finish before the bundle is taken from the
 * request, and the result is kept in resource.
 */
#include "resources/bundle_task.h"

namespace res {

BundleTask::BundleTask(std::shared_ptr<engine::AssetBundleCreateRequest> req) : request(std::move(req)) {}

std::shared_ptr<engine::AssetBundle> BundleTask::bundle() const {
    return std::dynamic_pointer_cast<engine::AssetBundle>(resource);
}

void BundleTask::SetDone(std::shared_ptr<engine::AssetBundle> loaded) {
    resource = std::move(loaded);
    m_IsDone = true;
}

void BundleTask::ForceDone() {
    if (m_IsDone) return;
    for (const auto& dependency : dependencies) dependency->ForceDone();
    resource = request ? request->assetBundle() : nullptr;
    request = nullptr;
    m_IsDone = true;
}

bool BundleTask::MoveNext() {
    if (m_IsDone) return false;
    bool complete = true;
    if (request) {
        // Steps one unfinished dependency per call, in order; the bundle's own request is not
        // looked at until all of them are done.
        for (const auto& dependency : dependencies) {
            if (dependency->MoveNext()) {
                complete = false;
                break;
            }
        }
        if (complete) complete = request->isDone();
    }
    if (complete) {
        m_IsDone = true;
        // The bundle has to be taken before the request is dropped on the next line.
        resource = request ? request->assetBundle() : nullptr;
        request = nullptr;
    }
    return !m_IsDone;
}

float BundleTask::progress() {
    if (m_IsDone) return 1.0f;
    if (!request) return 0.0f;
    float sum = request->progress();
    for (const auto& dependency : dependencies) sum += dependency->progress();
    // The bundle and its direct dependencies weigh the same: a request at 0.5 with one finished
    // dependency gives (0.5 + 1) / 2 = 0.75.
    return sum / static_cast<float>(1 + dependencies.size());
}

void BundleTask::Destroy() {
    if (const auto b = bundle()) b->Unload(false);
    dependencies.clear();
    m_IsDone = false;
}

void BundleTask::ReleaseBundleAssets() {
    if (const auto b = bundle()) b->Unload(true);
    dependencies.clear();
    m_IsDone = false;
}

}  // namespace res
