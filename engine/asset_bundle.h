// Asset bundles: zip archives whose entry "bundle.json" lists the assets {name, type, entry} in order
// and the scenes the bundle carries. A bundle is read into memory when it opens, so no file handle
// stays open; it opens from a file at an offset and length or from a "<package>!assets/..." path.
//
// bundle.json: {"assets": [{"name": "Main", "type": "TextAsset", "entry": "main.lua"}, ...],
//               "scenes": ["Login", ...]}
// Every scene name needs an asset of type "Scene" with the same name, the scene's description
// (engine/scene_description.h). An open bundle registers its scenes with the SceneManager, which looks
// up the scenes' asset references in it; unloading it withdraws them.
// The root bundle's asset "AssetBundleManifest" has type "Manifest" and holds the JSON object
// {bundle name: [direct dependencies in order]}.
// An asset of type "AudioClip" is a WAV, Ogg Vorbis or FLAC file, decoded into an AudioClip (audio.h)
// when the bundle opens; its samples count against the bundle's inflated-bytes cap.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/scene_manager.h"

namespace engine {

// Asset types; Object is the base type, which every asset is. Each type has one row in the table of
// engine/asset_types.cpp: its name in bundle.json and how a bundle entry becomes the asset.
enum class AssetType {
    Object,
    TextAsset,
    Manifest,
    Scene,
    Texture2D,
    RenderTexture,
    Mesh,
    Shader,
    Material,
    RendererData,
    AudioClip,
};
std::optional<AssetType> AssetTypeFromName(std::string_view name);
const char* AssetTypeName(AssetType type);

class Asset : public Object {
  public:
    Asset(std::string name, AssetType type) : name_(std::move(name)), type_(type) {}

    const std::string& name() const { return name_; }
    AssetType type() const { return type_; }
    bool Is(AssetType type) const { return type == AssetType::Object || type == type_; }

    // A destroyed asset (its bundle was unloaded with its assets) reads as null, also in scripts.
    bool destroyed() const { return !liveness()->alive; }
    void Destroy();

  protected:
    virtual void ReleaseContent() {}

  private:
    std::string name_;
    AssetType type_;
};

// True when an asset reference reads as null: none, or destroyed.
inline bool IsNull(const std::shared_ptr<Asset>& asset) {
    return !asset || asset->destroyed();
}

class TextAsset : public Asset {
  public:
    TextAsset(std::string name, std::vector<std::uint8_t> bytes)
        : Asset(std::move(name), AssetType::TextAsset), bytes_(std::move(bytes)) {}
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

  protected:
    void ReleaseContent() override { bytes_.clear(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

class AssetBundleManifest : public Asset {
  public:
    AssetBundleManifest(std::string name,
                        std::vector<std::pair<std::string, std::vector<std::string>>> bundles)
        : Asset(std::move(name), AssetType::Manifest), bundles_(std::move(bundles)) {}
    std::vector<std::string> GetAllAssetBundles() const;
    // The direct dependencies of a bundle, in order; none for a bundle the manifest does not list.
    std::vector<std::string> GetDirectDependencies(std::string_view bundleName) const;

  protected:
    void ReleaseContent() override { bundles_.clear(); }

  private:
    std::vector<std::pair<std::string, std::vector<std::string>>> bundles_;
};

// A scene's description, which the scene manager builds the scene from.
class SceneAsset : public Asset {
  public:
    SceneAsset(std::string name, SceneDefinition definition)
        : Asset(std::move(name), AssetType::Scene), definition_(std::move(definition)) {}
    const SceneDefinition& definition() const { return definition_; }

  protected:
    void ReleaseContent() override { definition_.objects.clear(); }

  private:
    SceneDefinition definition_;
};

class AssetBundle;

// Loads that finish on a later step: isDone answers whether the work is over, progress runs 0 to 1.
class AssetBundleCreateRequest {
  public:
    virtual ~AssetBundleCreateRequest() = default;
    virtual bool isDone() = 0;
    virtual float progress() = 0;
    // The bundle, or null when it could not be opened; finishes the load first if needed.
    virtual std::shared_ptr<AssetBundle> assetBundle() = 0;
};

class AssetBundleRequest {
  public:
    virtual ~AssetBundleRequest() = default;
    virtual bool isDone() = 0;
    virtual float progress() = 0;
    // The asset, or null when there is none; finishes the load first if needed.
    virtual std::shared_ptr<Asset> asset() = 0;
};

// Whether two bundle names name the same bundle: compared without regard to case, "\" as "/", the
// suffix ".orvex3d" optional on either.
bool SameBundleName(std::string_view a, std::string_view b);

class AssetBundle : public Object, public std::enable_shared_from_this<AssetBundle> {
  public:
    // Caps checked before anything is allocated.
    struct Limits {
        std::int64_t maxBundleBytes = std::int64_t{1} << 30;  // a bundle handed over in memory
        std::int64_t maxInflatedBytes = std::int64_t{256} << 20;
        std::int64_t maxEntries = 100000;
    };
    static Limits& limits();

    // Opens the bytes of the file from offset, length bytes (-1: to the end), reading the archive
    // entry by entry from the file (never the whole range at once); the file is closed when the open
    // ends. A path of the form "<package>!assets/<name>" names "<package>/assets/<name>". The bundle is
    // named name, or after the file when name is empty. Null (and an error in the log) when the bytes
    // are not a bundle or do not fit in memory; the error names the bundle (by name and file, or by its
    // file alone when it has no name) and the asset at fault.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::int64_t offset = 0,
                                                     std::int64_t length = -1, std::string name = {});
    // The same, finished by the request: the work is done at the request's first poll and the request
    // reports done from the next one, so a routine waiting on it sees it finish a frame later.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path,
                                                                       std::int64_t offset = 0,
                                                                       std::int64_t length = -1);
    // A request whose work is the given open, run at the first poll as above.
    static std::shared_ptr<AssetBundleCreateRequest> LoadAsync(
        std::function<std::shared_ptr<AssetBundle>()> open);
    static std::shared_ptr<AssetBundle> LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                                       std::string name);

    const std::string& name() const { return name_; }
    // The asset names in bundle order; empty once unloaded.
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool unloaded() const { return unloaded_; }

    // The first asset with that name (compared without regard to case) that is of the type; null when
    // there is none or the bundle is unloaded. Loading the same asset twice gives the same object.
    std::shared_ptr<Asset> LoadAsset(std::string_view name, AssetType type = AssetType::Object);
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name,
                                                       AssetType type = AssetType::Object);

    // Drops the bundle's content; with unloadAllLoadedObjects the assets loaded from it are destroyed
    // too, else they stay usable.
    void Unload(bool unloadAllLoadedObjects);

    // Opened bundles; for tests and diagnostics.
    static int LoadedCount();
    // The bundles open now (not unloaded), in the order they opened.
    static std::vector<std::shared_ptr<AssetBundle>> OpenBundles();
    // The open bundle with that id; null when it is unloaded or gone.
    static std::shared_ptr<AssetBundle> FindOpen(std::uint64_t id);

    AssetBundle(std::string name, std::vector<std::shared_ptr<Asset>> assets,
                std::vector<std::string> scenes);
    ~AssetBundle() override;
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

  private:
    std::string name_;
    std::uint64_t id_;  // tells bundles apart for as long as the process runs; never 0
    std::vector<std::shared_ptr<Asset>> assets_;
    std::vector<std::string> scenes_;
    std::vector<std::shared_ptr<Asset>> loaded_;
    bool unloaded_ = false;
};

}  // namespace engine
