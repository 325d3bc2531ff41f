/*
 * Serves files out of appended containers, falling back to the app package when the source is Auto
 * and no container lists the path. One merged index maps each standardised path to a slot, and a
 * later container wins over an earlier one. Content is read with the container's lock held shared
 * and a generation number checked, so a slot found before a rewrite is looked up again. Locks are
 * taken in the order container lock, modifyMutex_, fileEntryDictSpinLock; appending lets go of the
 * first before it takes the second.
 */
#include "resources/vfs/vfs_load_manager.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/asset_bundle.h"
#include "engine/log.h"
#include "resources/android_assets.h"
#include "resources/file_util.h"
#include "resources/load_manager.h"
#include "resources/vfs/virtual_file_system.h"

namespace res {
namespace {

std::string PackageEntry(const std::string& path) {
    return std::string(LoadManagerUtils::DATA) + "/" + path;
}

std::string PackageBundlePath(const std::string& path) {
    return engine::Application::packagePath() + "!assets/data/" + path;
}

// A path as the index files it: the caller's own bytes when they are standard already (ASCII without
// capitals or backslashes, the common case), so a lookup makes no copy; else the standardised copy.
class StandardKey {
  public:
    // view_ may point into path, so the caller's string must outlive the key: "ui/main.lua" is
    // viewed in place, "UI\Main.lua" is copied. Any byte of 0x80 or above also takes the slower
    // way through StandardizePath.
    explicit StandardKey(const std::string& path) {
        const bool standard = std::none_of(path.begin(), path.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || c == '\\' || (static_cast<unsigned char>(c) & 0x80) != 0;
        });
        if (standard) {
            view_ = path;
        } else {
            owned_ = LoadManagerUtils::StandardizePath(path);
            view_ = owned_;
        }
    }
    // A copy's view_ could still point into the first object's owned_, so copying is ruled out.
    StandardKey(const StandardKey&) = delete;
    StandardKey& operator=(const StandardKey&) = delete;
    std::string_view view() const { return view_; }

  private:
    std::string owned_;
    std::string_view view_;
};

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

VFSLoadManager::VFSLoadManager() {
    // From here on ContainerLock can report rewrites to this object, until the destructor takes it
    // off the list again.
    ContainerLock::AddListener(this);
}

VFSLoadManager::~VFSLoadManager() {
    ContainerLock::RemoveListener(this);
}

std::string VFSLoadManager::GetFullPackagePath(const std::string& path) {
    return LoadManagerUtils::packagePath() + "/" + path;
}

std::string VFSLoadManager::GetFullDataPath(const std::string& path) {
    return LoadManagerUtils::dataPath() + "/" + path;
}

void VFSLoadManager::AppendFileSystem(const std::string& path) {
    Container container{
        path, ContainerLock::Key(path), ContainerLock::For(path), std::make_unique<ContainerFile>(path), {}};
    {
        // The index is read under the container's lock but outside modifyMutex_, so a rewrite
        // that refreshes this manager cannot wait on an append that waits on the rewrite.
        std::shared_lock read(*container.lock);
        std::int64_t indexOffset = 0;
        std::optional<IndexDamage> damage;
        VirtualFileSystem::ReadIndex(
            path,
            [&](FileEntry&& entry) {
                if (entry.state == FileEntryState::Occupied) container.records.push_back(std::move(entry));
            },
            indexOffset, &damage);
        // The records before the damage still serve; the warning says what the rest of the index lost.
        if (damage) engine::Debug::LogWarning("container " + path + ": " + damage->Describe());
    }
    // A container without stored files is not kept, and RefreshFileSystem then ignores its path.
    if (container.records.empty()) return;

    std::lock_guard modify(modifyMutex_);
    Shared& s = *shared_;
    std::lock_guard guard(s.fileEntryDictSpinLock);
    s.containers.push_back(std::move(container));
    // Slots hold the address of this element and the index keys view its path strings, so
    // containers and their records must stay where they are while the index refers to them.
    const Container& c = s.containers.back();
    s.index.reserve(s.index.size() + c.records.size());
    for (const FileEntry& entry : c.records) {
        // A path listed before gets the new slot, so the container appended last wins; the key
        // goes on viewing the older container's string.
        s.index.insert_or_assign(std::string_view(entry.filePath), Slot{entry.offset, entry.length, &c});
    }
}

void VFSLoadManager::RefreshFileSystem(const std::string& containerPath) {
    const std::string key = ContainerLock::Key(containerPath);
    std::lock_guard modify(modifyMutex_);
    Shared& s = *shared_;
    // containers changes only under modifyMutex_, which this thread holds, so reading it here needs
    // no other lock.
    bool appended = false;
    for (const Container& c : s.containers) appended = appended || c.key == key;
    if (!appended) return;

    // The caller holds the container's lock exclusively.
    std::vector<FileEntry> records;
    std::int64_t indexOffset = 0;
    VirtualFileSystem::ReadIndex(
        containerPath,
        [&](FileEntry&& entry) {
            if (entry.state == FileEntryState::Occupied) records.push_back(std::move(entry));
        },
        indexOffset);

    // The new records go into the containers and the merged index is rebuilt in append order; the
    // old records, which the old index's keys view, are freed only after the swap.
    std::vector<std::vector<FileEntry>> old;
    // Taken after old is declared, so the old records are freed once the spin lock is released and
    // lookups do not wait for that.
    std::lock_guard guard(s.fileEntryDictSpinLock);
    for (Container& c : s.containers) {
        if (c.key == key) {
            old.push_back(std::move(c.records));
            // Copied rather than moved, because the same container may have been appended more
            // than once.
            c.records = records;
            // A rewrite may have put a new file under this path, as packing does by renaming, and
            // a handle opened earlier would still read the old one.
            c.file->Reopen();
        }
    }
    // Built anew in full, since even a slot of another container can have a key that views a
    // string in the replaced records.
    Index rebuilt;
    for (const Container& c : s.containers) {
        for (const FileEntry& entry : c.records) {
            rebuilt.insert_or_assign(std::string_view(entry.filePath), Slot{entry.offset, entry.length, &c});
        }
    }
    s.index.swap(rebuilt);
    // Raised while lookups are shut out, so Find returns a slot together with the generation it
    // belongs to.
    ++s.generation;
}

std::optional<VFSLoadManager::Slot> VFSLoadManager::Shared::Find(std::string_view standardizedPath,
                                                                 std::uint64_t* generationOut) const {
    std::lock_guard guard(fileEntryDictSpinLock);
    if (generationOut != nullptr) *generationOut = generation;
    const auto it = index.find(standardizedPath);
    if (it == index.end()) return std::nullopt;
    return it->second;
}

bool VFSLoadManager::Shared::Has(const std::string& path) const {
    const StandardKey p(path);
    std::lock_guard guard(fileEntryDictSpinLock);
    return index.find(p.view()) != index.end();
}

// Runs use on the slot of a path while its container is locked shared, and returns false when no
// container lists it. The lookup needs no container lock, so a rewrite may slip in before the lock
// is taken: with generation 3 at the lookup and 4 under the lock, the slot is dropped and searched
// again, perhaps in another container with another lock. Once the numbers match, the slot holds
// good until use returns, because a rewrite needs the lock exclusively.
template <class Use>
bool VFSLoadManager::Shared::WithListedSlot(std::string_view standardizedPath, Use&& use) const {
    std::uint64_t seen = 0;
    auto slot = Find(standardizedPath, &seen);
    for (;;) {
        if (!slot) return false;
        std::shared_lock read(*slot->container->lock);
        // A rewrite that finished between the lookup and the lock has refreshed the index: look again.
        const std::uint64_t now = generation.load(std::memory_order_acquire);
        if (now != seen) {
            seen = now;
            slot = Find(standardizedPath, &seen);
            continue;
        }
        use(*slot);
        return true;
    }
}

std::optional<ByteArray> VFSLoadManager::Shared::ReadListed(std::string_view standardizedPath) const {
    std::optional<ByteArray> bytes;
    const bool listed = WithListedSlot(standardizedPath, [&](const Slot& slot) {
        bytes = slot.container->file->ReadRange(slot.offset, slot.length);
        // A listed file that cannot be read is an error, while an unlisted one gives nullopt.
        if (!bytes) {
            throw std::runtime_error("cannot read " + std::string(standardizedPath) + " from container " +
                                     slot.container->path);
        }
    });
    return listed ? std::move(bytes) : std::nullopt;
}

std::shared_ptr<engine::AssetBundle> VFSLoadManager::Shared::OpenListedBundle(
    const std::string& standardizedPath) const {
    std::shared_ptr<engine::AssetBundle> bundle;
    WithListedSlot(standardizedPath, [&](const Slot& slot) {
        bundle = engine::AssetBundle::LoadFromFile(slot.container->path, slot.offset, slot.length,
                                                   BaseName(standardizedPath));
    });
    return bundle;
}

bool VFSLoadManager::FileExists(const std::string& path, LoadSource source) {
    switch (source) {
        case LoadSource::Package:
            return AndroidAssets::FileExists(PackageEntry(LoadManagerUtils::StandardizePath(path)));
        case LoadSource::Data:
            return DataHas(path);
        case LoadSource::Auto:
            break;
    }
    // Containers come first, so a file in one hides the package's file of the same path.
    return DataHas(path) || FileExists(path, LoadSource::Package);
}

std::int64_t VFSLoadManager::GetFileSize(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) source = DataHas(path) ? LoadSource::Data : LoadSource::Package;
    const std::string p = LoadManagerUtils::StandardizePath(path);
    if (source == LoadSource::Package) return AndroidAssets::GetFileSize(PackageEntry(p));
    const auto slot = shared_->Find(p);
    return slot ? slot->length : 0;
}

std::optional<ByteArray> VFSLoadManager::LoadData(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) source = DataHas(path) ? LoadSource::Data : LoadSource::Package;
    const StandardKey p(path);
    if (source == LoadSource::Package)
        return AndroidAssets::ReadAllBytes(PackageEntry(std::string(p.view())));
    return shared_->ReadListed(p.view());
}

LuaByteBuffer VFSLoadManager::LoadLuaByteBuffer(const std::string& path, LoadSource source) {
    return ByteBufferFromData(LoadData(path, source), path);
}

std::string VFSLoadManager::LoadText(const std::string& path, LoadSource source, TextEncoding encoding) {
    return TextFromData(LoadData(path, source), encoding);
}

std::shared_ptr<engine::AssetBundle> VFSLoadManager::LoadAssetBundle(const std::string& path,
                                                                     LoadSource source) {
    if (source == LoadSource::Auto) source = DataHas(path) ? LoadSource::Data : LoadSource::Package;
    const std::string p = LoadManagerUtils::StandardizePath(path);
    if (source == LoadSource::Package) {
        if (!FileExists(p, LoadSource::Package)) return nullptr;
        return engine::AssetBundle::LoadFromFile(PackageBundlePath(p));
    }
    return shared_->OpenListedBundle(p);
}

std::shared_ptr<engine::AssetBundleCreateRequest> VFSLoadManager::LoadAssetBundleAsync(
    const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) source = DataHas(path) ? LoadSource::Data : LoadSource::Package;
    const std::string p = LoadManagerUtils::StandardizePath(path);
    if (source == LoadSource::Package) {
        if (!FileExists(p, LoadSource::Package)) return nullptr;
        return engine::AssetBundle::LoadFromFileAsync(PackageBundlePath(p));
    }
    // An early answer only: the record may still go before the request runs, and the request then
    // yields null.
    if (!DataHas(p)) return nullptr;
    // The bytes are read when the request runs, with the record as it stands then.
    return engine::AssetBundle::LoadAsync([weak = std::weak_ptr<Shared>(shared_), p] {
        // The request holds the shared state weakly, so it does not keep a deleted manager's
        // containers alive; it gives null if they are gone.
        const auto shared = weak.lock();
        return shared ? shared->OpenListedBundle(p) : nullptr;
    });
}

std::optional<RealFileInfo> VFSLoadManager::GetFileInfo(const std::string& path, LoadSource source) {
    if (source == LoadSource::Auto) source = DataHas(path) ? LoadSource::Data : LoadSource::Package;
    if (source == LoadSource::Package) return std::nullopt;
    const auto slot = shared_->Find(LoadManagerUtils::StandardizePath(path));
    if (!slot) return std::nullopt;
    // A snapshot: the position holds until the container is next rewritten, as no lock is kept for
    // the caller.
    return RealFileInfo{slot->container->path, slot->offset, slot->length};
}

std::string VFSLoadManager::DescribeDataSource() const {
    std::lock_guard guard(shared_->fileEntryDictSpinLock);
    if (shared_->containers.empty()) return "the containers (none holding files is appended)";
    // Gives "the container a" for one and "the containers a, b" for two, in append order.
    std::string text = shared_->containers.size() == 1 ? "the container " : "the containers ";
    for (std::size_t i = 0; i < shared_->containers.size(); ++i)
        text += (i ? ", " : "") + shared_->containers[i].path;
    return text;
}

}  // namespace res
