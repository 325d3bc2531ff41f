// One container file (.vq5): packed game files in data slots, then an index of the slots, then an
// 8-byte trailer. Layout (integers big-endian):
//   0            indexOffset bytes  data area: slot i is fileEntryLength bytes at its offset; the
//                                   file's bytes are the slot's first length bytes
//   indexOffset  int32              number of index records
//   ...          records            each an int32 record length, then that many bytes (FileEntry)
//   end - 8      int64              indexOffset
// Reading stops at the first damage (anything that does not fit the file or the rules above) and
// keeps the records read before it.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/vfs/file_entry.h"

namespace res {

// Where and why reading a container's index stopped before its end.
struct IndexDamage {
    std::int64_t offset = 0;  // the file position where reading stopped
    std::int32_t count = 0;   // the records the index announces (0 when its count was not reached)
    std::int32_t read = 0;    // the records read before the damage
    std::string reason;
    // "damaged at offset N (reason); R of C records read"
    std::string Describe() const;
};

class VirtualFileSystem {
  public:
    static constexpr std::int64_t CHUNK_SIZE = 1048576;
    static constexpr const char* IDX = ".idx";
    static constexpr const char* PART = ".part";
    static constexpr std::size_t kInitialBufferSize = 10240;

    // Reads the index of the container file and adds its records after those already held. A missing
    // file leaves the container empty; damage ends the reading quietly (damage() tells where). Takes no lock:
    // callers that share the file hold its ContainerLock.
    void Load(const std::string& fileSystemPath);

    // Reads the index of a container file record by record, in index order, handing each record to
    // visit, and stops at the first damage, which it describes in *damage when given (reset when the
    // whole index was read). indexOffset is set once the trailer has been read. False when
    // there is no file to read.
    static bool ReadIndex(const std::string& fileSystemPath, const std::function<void(FileEntry&&)>& visit,
                          std::int64_t& indexOffset, std::optional<IndexDamage>* damage = nullptr);

    // The occupied record with exactly that path (the later of two with the same path), or null.
    const FileEntry* Get(const std::string& path) const;
    // The occupied records in index order.
    std::vector<FileEntry> GetAllFiles() const;

    std::int64_t indexOffset() const { return indexOffset_; }
    const std::string& fileSystemPath() const { return fileSystemPath_; }
    // Where the last Load stopped early, when it did.
    const std::optional<IndexDamage>& damage() const { return damage_; }

    // Containers are built outside the client: these writer-side operations do nothing.
    void Save(const std::string&) {}
    void Create(const std::string&, std::int64_t) {}
    void Replace(const std::string&, std::int64_t) {}
    void Delete(const std::string&) {}
    std::int64_t GetAllUnoccupiedEntries() const { return 0; }

    // Every record of the index, free and occupied, in index order.
    std::list<FileEntry> allNodes;
    // The occupied records by path; rebuilt by whoever reorders allNodes.
    std::unordered_map<std::string, std::list<FileEntry>::iterator> fileEntryDict;

    // Container maintenance (packing, chunk files, patches) is declared below.

  private:
    std::int64_t indexOffset_ = 0;
    std::string fileSystemPath_;
    std::optional<IndexDamage> damage_;
};

}  // namespace res
