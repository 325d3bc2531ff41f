// The load manager the client uses: the Data source is the merged index of the appended containers
// (the container appended last wins a path), the Package source the application package.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "resources/i_load_manager.h"
#include "resources/vfs/container_file.h"
#include "resources/vfs/container_lock.h"
#include "resources/vfs/file_entry.h"

namespace res {

class VFSLoadManager : public ILoadManager, private ContainerListener {
  public:
    VFSLoadManager();
    ~VFSLoadManager() override;
    VFSLoadManager(const VFSLoadManager&) = delete;
    VFSLoadManager& operator=(const VFSLoadManager&) = delete;

    // Loads the index of the container at the full path and merges it; a missing file changes nothing.
    void AppendFileSystem(const std::string& path) override;
    bool FileExists(const std::string& path, LoadSource source) override;
    std::int64_t GetFileSize(const std::string& path, LoadSource source) override;
    // Throws std::runtime_error when a listed file cannot be read from its container.
    std::optional<ByteArray> LoadData(const std::string& path, LoadSource source) override;
    LuaByteBuffer LoadLuaByteBuffer(const std::string& path, LoadSource source) override;
    std::string LoadText(const std::string& path, LoadSource source,
                         TextEncoding encoding = TextEncoding::UTF8) override;
    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& path, LoadSource source) override;
    std::shared_ptr<engine::AssetBundleCreateRequest> LoadAssetBundleAsync(const std::string& path,
                                                                           LoadSource source) override;
    // Data: the container file, the slot's offset and the file's length. Package: null.
    std::optional<RealFileInfo> GetFileInfo(const std::string& path, LoadSource source) override;
    // "the containers <path>, <path>" in append order, or that none is appended.
    std::string DescribeDataSource() const override;

    static std::string GetFullPackagePath(const std::string& path);
    static std::string GetFullDataPath(const std::string& path);

    // Re-reads the index of an appended container after it was rewritten in place (see
    // ContainerWriteLock, which calls this with the container's lock held exclusively).
    void RefreshFileSystem(const std::string& containerPath) override;

  private:
    struct Container {
        std::string path;  // as appended
        std::string key;   // ContainerLock::Key
        std::shared_ptr<std::shared_mutex> lock;
        std::unique_ptr<ContainerFile> file;  // reads of the data slots
        std::vector<FileEntry> records;       // occupied records, index order; the index's keys view them
    };
    struct Slot {
        std::int64_t offset;
        std::int64_t length;
        const Container* container;
    };
    using Index = std::unordered_map<std::string_view, Slot>;

    // The merged index; shared with bundle requests that may outlive the manager.
    struct Shared {
        // Guards index, containers and generation for lookups; held for the map accesses alone.
        mutable std::mutex fileEntryDictSpinLock;
        Index index;
        std::deque<Container> containers;          // append order; elements never move
        std::atomic<std::uint64_t> generation{0};  // counts refreshes; changed under the lock

        std::optional<Slot> Find(std::string_view standardizedPath,
                                 std::uint64_t* generationOut = nullptr) const;
        bool Has(const std::string& path) const;
        // The file's bytes under its container's shared lock; null when not listed; throws when the
        // container cannot deliver them.
        std::optional<ByteArray> ReadListed(std::string_view standardizedPath) const;
        // The bundle opened by the engine from its container file at the record's offset, under the
        // container's shared lock; null when not listed or not a bundle.
        std::shared_ptr<engine::AssetBundle> OpenListedBundle(const std::string& standardizedPath) const;
        // Calls use with the file's slot while its container's shared lock is held, after making sure
        // that no rewrite moved the record since the lookup; false when the file is not listed.
        template <class Use>
        bool WithListedSlot(std::string_view standardizedPath, Use&& use) const;
    };

    bool DataHas(const std::string& path) const { return shared_->Has(path); }

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    // Serialises appends and refreshes, which change the maps.
    std::mutex modifyMutex_;
};

}  // namespace res
