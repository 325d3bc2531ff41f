/*
 * Loads assets and scenes from bundles and answers file queries, passing the work to one container
 * load manager and to bundle and asset caches shared by the whole process. A scene load first
 * loads the scene's bundle if its file exists, then asks the engine for the scene, and last gives
 * back the bundle of the scene before. Initialize reads the manifest through the load manager, so
 * a container that holds it must be appended earlier.
 */
#include "resources/resource_manager.h"

#include "core/path_case.h"
#include "engine/log.h"
#include "engine/scene_manager.h"
#include "resources/asset_manager.h"
#include "resources/bundle_manager.h"
#include "resources/scene_bundle_resolver.h"
#include "resources/vfs/vfs_load_manager.h"

namespace res {
namespace {

constexpr const char* kSceneSuffix = ".orvex";

std::string BundleOf(const std::string& p) {
    return core::LowerCasePath(p, false) + std::string(LoadManagerUtils::kBundleSuffix);
}

engine::LoadSceneMode Mode(bool isAdditive) {
    return isAdditive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single;
}

}  // namespace

ResourceManager::ResourceManager()
    : loadManager_(std::make_unique<VFSLoadManager>()),
      sceneResolver_(std::make_shared<BundleCacheSceneResolver>()) {
    // The scenes this manager loads find their dependencies' assets in its bundle cache.
    engine::SceneManager::SetBundleResolver(sceneResolver_);
}

ResourceManager::~ResourceManager() {
    // Withdraws only this manager's own resolver; one installed since then by another manager
    // stays in place.
    if (engine::SceneManager::bundleResolver() == sceneResolver_)
        engine::SceneManager::SetBundleResolver(nullptr);
}

void ResourceManager::AppendVFS(const std::string& path) {
    loadManager_->AppendFileSystem(path);
}

void ResourceManager::Initialize(const std::string& manifestName) {
    BundleManager::UnloadAllAssetBundles(false);
    if (!LoadManagerUtils::loadFromEditor) BundleManager::Init(*loadManager_, manifestName);
}

void ResourceManager::ReleaseCaches() {
    BundleManager::UnloadAllAssetBundles(true);
    BundleManager::manifest = nullptr;
    AssetManager::m_Cache.clear();
}

std::shared_ptr<engine::Object> ResourceManager::LoadAsset(const std::string& path, const std::string& name,
                                                           engine::AssetType assetType, LoadSource source) {
    // GetRealPath turns the path into a bundle name here, so callers pass it without the bundle
    // suffix.
    return AssetManager::Load(*loadManager_, LoadManagerUtils::GetRealPath(path), name, assetType, source);
}

std::shared_ptr<LoadTask> ResourceManager::LoadAssetAsync(const std::string& path, const std::string& name,
                                                          engine::AssetType assetType, LoadSource source) {
    return AssetManager::LoadAsync(*loadManager_, LoadManagerUtils::GetRealPath(path), name, assetType,
                                   source);
}

// Both scene loads call this after taking their own reference. When the same scene is loaded
// again, its bundle's count goes from 1 to 2 and back to 1, and the bundle is not unloaded in
// between.
void ResourceManager::ReleasePreviousSceneBundle(const std::string& next) {
    if (currentSceneBundlePath_) {
        BundleManager::UnloadAssetBundles(
            *currentSceneBundlePath_ + std::string(LoadManagerUtils::kBundleSuffix), LoadSource::Auto);
    }
    currentSceneBundlePath_ = next;
}

void ResourceManager::LoadScene(const std::string& loadScenePath, bool isAdditive) {
    const std::string p = loadScenePath + kSceneSuffix;
    if (FileExists(p, true)) {
        BundleManager::LoadTask(*loadManager_, BundleOf(p), LoadSource::Auto);
    } else {
        engine::Debug::Log(p + " not Exists");
    }
    // The engine knows the scene by its last path part: "scenes/assetbundle/town" asks for "town".
    const std::size_t slash = loadScenePath.rfind('/');
    engine::SceneManager::LoadScene(
        slash == std::string::npos ? loadScenePath : loadScenePath.substr(slash + 1), Mode(isAdditive));
    ReleasePreviousSceneBundle(p);
}

// The name is taken by value because the routine goes on after the caller's arguments are gone. It
// also uses this manager after each wait, so the manager must outlive it.
engine::Routine ResourceManager::LoadSceneAsync(std::string loadSceneName, bool isAdditive) {
    const std::string p = "scenes/assetbundle/" + loadSceneName + kSceneSuffix;
    if (FileExists(p, true)) {
        const auto task = BundleManager::LoadAsync(*loadManager_, BundleOf(p), LoadSource::Auto);
        co_await task;
    } else {
        engine::Debug::Log(p + " not Exists");
    }
    // Without an operation there is nothing to wait for, and the previous bundle is still given
    // back.
    if (const auto operation = engine::SceneManager::LoadSceneAsync(loadSceneName, Mode(isAdditive))) {
        co_await operation;
    }
    ReleasePreviousSceneBundle(p);
}

bool ResourceManager::FileExists(const std::string& path, bool isAssetbundle) {
    return loadManager_->FileExists(
        isAssetbundle ? path + std::string(LoadManagerUtils::kBundleSuffix) : path, LoadSource::Auto);
}

std::int64_t ResourceManager::GetFileSize(const std::string& path) {
    return loadManager_->GetFileSize(path, LoadSource::Auto);
}

std::optional<ByteArray> ResourceManager::LoadData(const std::string& path) {
    return loadManager_->LoadData(path, LoadSource::Auto);
}

std::string ResourceManager::LoadText(const std::string& path, LoadSource source, TextEncoding encoding) {
    return loadManager_->LoadText(path, source, encoding);
}

}  // namespace res
