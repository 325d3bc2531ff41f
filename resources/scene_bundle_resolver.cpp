/*
 * Follows a scene's reference into another bundle through the bundle cache: the bundle object
 * leads to its task, the task's path to the manifest dependencies, and the matching dependency to
 * a cached bundle. It only reads the cache, and a failed lookup leaves its cause in reason.
 */
#include "resources/scene_bundle_resolver.h"

#include "resources/bundle_manager.h"
#include "resources/load_manager_utils.h"

namespace res {
namespace {

std::shared_ptr<BundleTask> TaskOf(const engine::AssetBundle& bundle) {
    // Compares addresses, so a different bundle object with the same name does not match.
    for (const auto& task : BundleManager::m_Cache)
        if (task->bundle().get() == &bundle) return task;
    return nullptr;
}

}  // namespace

std::string BundleCacheSceneResolver::NameOf(const engine::AssetBundle& sceneBundle) const {
    const auto task = TaskOf(sceneBundle);
    return task ? task->path : sceneBundle.name();
}

std::shared_ptr<engine::AssetBundle> BundleCacheSceneResolver::FindDependency(
    const engine::AssetBundle& sceneBundle, std::string_view bundle, std::string& reason) const {
    const auto scene = TaskOf(sceneBundle);
    if (!scene) {
        reason = "the scene's bundle " + sceneBundle.name() + " is not in the bundle cache";
        return nullptr;
    }
    for (const std::string& dependency : BundleManager::GetDirectDependencies(scene->path)) {
        if (!LoadManagerUtils::SameBundle(dependency, bundle)) continue;
        const auto task = BundleManager::FindCache(dependency, scene->source);
        // A cached task can still lack a bundle or hold an unloaded one; both count as not loaded.
        if (task && task->bundle() && !task->bundle()->unloaded()) return task->bundle();
        reason = dependency + " is not loaded";
        return nullptr;
    }
    reason = LoadManagerUtils::BundleCachePath(bundle) + " is not a manifest dependency of " + scene->path;
    return nullptr;
}

}  // namespace res
