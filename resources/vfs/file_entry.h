// One index record of a container (.vq5): where a packed file's slot lies and whether it is in use.
//
// Serialised form (all integers big-endian), n = byte count of the UTF-8 path:
//   0      int32  n (0 when the record has no path)
//   4      n      filePath, UTF-8, no terminator
//   4+n    int64  offset           position of the slot in the container
//   12+n   int64  length           byte count of the file
//   20+n   int64  fileEntryLength  byte count of the slot
//   28+n   int32  state            FileEntryState
// A record is n + 32 bytes; a longer record's extra bytes are ignored by readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace res {

enum class FileEntryState : std::int32_t { Unoccupy = 0, Occupied = 1 };

struct FileEntry {
    static constexpr std::size_t kFixedBytes = 32;

    std::string filePath;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t fileEntryLength = 0;
    FileEntryState state = FileEntryState::Unoccupy;

    std::vector<std::uint8_t> Serialize() const;
    // Fills the fields from the record at the start of bytes; false (fields unspecified) when the
    // fields run past size.
    bool Deserialize(const std::uint8_t* bytes, std::size_t size);
    bool Deserialize(const std::vector<std::uint8_t>& bytes) {
        return Deserialize(bytes.data(), bytes.size());
    }

    bool operator==(const FileEntry&) const = default;
};

// Orders records by slot size, ascending.
struct FileEntryLengthComparer {
    bool operator()(const FileEntry& a, const FileEntry& b) const {
        return a.fileEntryLength < b.fileEntryLength;
    }
};

// Big-endian integers of the container format.
void PutInt32BE(std::vector<std::uint8_t>& out, std::int32_t value);
void PutInt64BE(std::vector<std::uint8_t>& out, std::int64_t value);
std::int32_t GetInt32BE(const std::uint8_t* p);
std::int64_t GetInt64BE(const std::uint8_t* p);

}  // namespace res
