// The one file-access interface that every read of game data goes through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "resources/load_manager_utils.h"

namespace engine {
class AssetBundle;
class AssetBundleCreateRequest;
}  // namespace engine

namespace res {

// Where the bytes of one file lie on disk (a container file or a loose file).
struct RealFileInfo {
    std::string absolutePath;
    std::int64_t offset = 0;
    std::int64_t size = 0;
};

// The bytes of a file as the scripts receive them (a Lua string).
struct LuaByteBuffer {
    ByteArray data;
};

// Encodings the text loads decode with; the result is always UTF-8.
enum class TextEncoding { UTF8, Unicode /* UTF-16 little-endian */, ASCII };

// Decodes bytes (already without a byte-order mark) into UTF-8 text.
std::string DecodeText(const ByteArray& bytes, TextEncoding encoding);

class ILoadManager {
  public:
    virtual ~ILoadManager() = default;

    // Makes the container file at the full path part of the Data source.
    virtual void AppendFileSystem(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path, LoadSource source) = 0;
    // 0 when absent.
    virtual std::int64_t GetFileSize(const std::string& path, LoadSource source) = 0;
    // std::nullopt when absent or unreadable.
    virtual std::optional<ByteArray> LoadData(const std::string& path, LoadSource source) = 0;
    // Throws std::runtime_error when the file cannot be read.
    virtual LuaByteBuffer LoadLuaByteBuffer(const std::string& path, LoadSource source) = 0;
    // The empty text when absent.
    virtual std::string LoadText(const std::string& path, LoadSource source,
                                 TextEncoding encoding = TextEncoding::UTF8) = 0;
    virtual std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& path,
                                                                 LoadSource source) = 0;
    virtual std::shared_ptr<engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const std::string& path,
                                                                                   LoadSource source) = 0;
    virtual std::optional<RealFileInfo> GetFileInfo(const std::string& path, LoadSource source) = 0;

    // Where the Data source reads from, for messages that say where a file was looked for.
    virtual std::string DescribeDataSource() const { return "the data source"; }
};

}  // namespace res
