// The plain-file load manager: loose files in the data folder and files of the application package.
#pragma once

#include "resources/i_load_manager.h"

namespace res {

class LoadManager : public ILoadManager {
  public:
    // Data -> dataPath + "/" + path; Package -> packagePath + "/" + path; Auto -> path unchanged.
    static std::string GetFullPath(const std::string& path, LoadSource source);

    void AppendFileSystem(const std::string& path) override;
    bool FileExists(const std::string& path, LoadSource source) override;
    std::int64_t GetFileSize(const std::string& path, LoadSource source) override;
    std::optional<ByteArray> LoadData(const std::string& path, LoadSource source) override;
    LuaByteBuffer LoadLuaByteBuffer(const std::string& path, LoadSource source) override;
    std::string LoadText(const std::string& path, LoadSource source,
                         TextEncoding encoding = TextEncoding::UTF8) override;
    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& path, LoadSource source) override;
    // "the data folder <dataPath>".
    std::string DescribeDataSource() const override;
    std::shared_ptr<engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const std::string& path,
                                                                           LoadSource source) override;
    std::optional<RealFileInfo> GetFileInfo(const std::string& path, LoadSource source) override;
};

// Shared by the load managers: the text of a file's bytes, and the byte buffer of a read.
std::string TextFromData(std::optional<ByteArray> data, TextEncoding encoding);
LuaByteBuffer ByteBufferFromData(std::optional<ByteArray> data, const std::string& path);

}  // namespace res
