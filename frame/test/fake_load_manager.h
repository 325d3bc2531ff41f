// A load manager over two in-memory maps: the data source (containers) and the application package.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/i_load_manager.h"
#include "resources/load_manager_utils.h"

namespace frame::testing {

class FakeLoadManager : public res::ILoadManager {
  public:
    std::map<std::string, std::string> data, package;  // by standardised path
    std::vector<std::string> asked;

    void AppendFileSystem(const std::string&) override {}
    bool FileExists(const std::string& path, res::LoadSource source) override {
        asked.push_back(path);
        std::string p = res::LoadManagerUtils::StandardizePath(path);
        bool inData = data.count(p) != 0, inPackage = package.count(p) != 0;
        switch (source) {
            case res::LoadSource::Data:
                return inData;
            case res::LoadSource::Package:
                return inPackage;
            default:
                return inData || inPackage;
        }
    }
    std::int64_t GetFileSize(const std::string& path, res::LoadSource source) override {
        auto d = LoadData(path, source);
        return d ? static_cast<std::int64_t>(d->size()) : 0;
    }
    std::optional<res::ByteArray> LoadData(const std::string& path, res::LoadSource source) override {
        std::string p = res::LoadManagerUtils::StandardizePath(path);
        const std::string* s = nullptr;
        if (source != res::LoadSource::Package && data.count(p)) s = &data[p];
        if (!s && source != res::LoadSource::Data && package.count(p)) s = &package[p];
        if (!s) return std::nullopt;
        return res::ByteArray(s->begin(), s->end());
    }
    res::LuaByteBuffer LoadLuaByteBuffer(const std::string&, res::LoadSource) override {
        throw std::logic_error("not used");
    }
    std::string LoadText(const std::string&, res::LoadSource, res::TextEncoding) override { return {}; }
    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string&, res::LoadSource) override {
        return nullptr;
    }
    std::shared_ptr<engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const std::string&,
                                                                           res::LoadSource) override {
        return nullptr;
    }
    std::optional<res::RealFileInfo> GetFileInfo(const std::string&, res::LoadSource) override {
        return std::nullopt;
    }
};

}  // namespace frame::testing
