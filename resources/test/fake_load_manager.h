// A load manager over bundles held in memory, whose stepped loads finish when the test says so.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "resources/asset_manager.h"
#include "resources/bundle_manager.h"
#include "resources/i_load_manager.h"
#include "resources/resource_manager.h"

namespace res::testing {

// A stepped load that the test controls by setting done and stage directly; polling isDone does
// not move it forward.
class FakeRequest : public engine::AssetBundleCreateRequest {
  public:
    explicit FakeRequest(std::shared_ptr<engine::AssetBundle> bundle) : bundle_(std::move(bundle)) {}
    bool isDone() override { return done; }
    float progress() override { return done ? 1.0f : stage; }
    // Asking for the bundle finishes the load at once, so isDone is true and progress is 1 from
    // then on, even if the test never set done.
    std::shared_ptr<engine::AssetBundle> assetBundle() override {
        done = true;
        return bundle_;
    }
    bool done = false;
    float stage = 0.0f;

  private:
    // Null when the path was unknown, so a failed load shows up as a finished request without a
    // bundle.
    std::shared_ptr<engine::AssetBundle> bundle_;
};

class FakeLoadManager : public ILoadManager {
  public:
    // A bundle at path holding text assets named by their contents' keys.
    void Add(const std::string& path, const std::vector<std::pair<std::string, std::string>>& texts) {
        // The bundle is built afresh on each call, so adding the same path again replaces the
        // earlier contents.
        std::vector<engine::BundleAssetSource> assets;
        for (const auto& [name, text] : texts) {
            assets.push_back({name, engine::AssetType::TextAsset, ByteArray(text.begin(), text.end())});
        }
        bundles[path] = engine::BuildBundle(assets);
    }
    void AddManifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& deps) {
        // The manifest lives under the fixed path "data", and a second call replaces the first.
        bundles["data"] = engine::BuildBundle({engine::ManifestAsset(deps)});
    }

    void AppendFileSystem(const std::string&) override {}
    bool FileExists(const std::string& path, LoadSource) override {
        // Paths are compared exactly as given, without folding case or separators, and the source
        // is ignored. An entry in files only makes a path exist; LoadData still returns nothing
        // for it.
        return bundles.count(path) != 0 || files.count(path) != 0;
    }
    std::int64_t GetFileSize(const std::string&, LoadSource) override { return 0; }
    std::optional<ByteArray> LoadData(const std::string&, LoadSource) override { return std::nullopt; }
    LuaByteBuffer LoadLuaByteBuffer(const std::string&, LoadSource) override { return {}; }
    std::string LoadText(const std::string&, LoadSource, TextEncoding) override { return {}; }
    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& path, LoadSource) override {
        // Recorded before the lookup, so failed and repeated loads are counted too, in call order.
        opened.push_back(path);
        return Open(path);
    }
    std::shared_ptr<engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const std::string& path,
                                                                           LoadSource) override {
        opened.push_back(path);
        auto request = std::make_shared<FakeRequest>(Open(path));
        // A later load of the same path takes this slot, so a test reaches only the newest request
        // here.
        requests[path] = request;
        return request;
    }
    std::optional<RealFileInfo> GetFileInfo(const std::string&, LoadSource) override { return std::nullopt; }

    std::map<std::string, ByteArray> bundles;
    std::map<std::string, ByteArray> files;
    std::map<std::string, std::shared_ptr<FakeRequest>> requests;
    std::vector<std::string> opened;

  private:
    std::shared_ptr<engine::AssetBundle> Open(const std::string& path) {
        const auto it = bundles.find(path);
        if (it == bundles.end()) return nullptr;
        return engine::AssetBundle::LoadFromMemory(it->second.data(), it->second.size(), path);
    }
};

// Empties the process-wide caches before and after a test.
struct CleanCaches {
    // Clearing on entry guards against leftovers of earlier tests. The destructor also runs when
    // an ASSERT leaves the test early.
    CleanCaches() { Clear(); }
    ~CleanCaches() { Clear(); }
    static void Clear() { ResourceManager::ReleaseCaches(); }
};

}  // namespace res::testing
