/*
 * Reads a container's index and keeps its records for lookup by path. ReadIndex starts at the
 * trailer, which gives the index position, then streams the records through a buffered reader that
 * ends where the trailer begins. Each record is decoded, checked against the data area and the
 * slot before it, and handed to a visitor. Load is such a visitor: it appends the record to a list
 * and maps occupied ones by path, and Get and GetAllFiles answer from these two. Damage ends the
 * reading, and the records already visited stay.
 */
#include "resources/vfs/virtual_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>

#include "resources/file_util.h"

namespace res {
namespace {

// Sequential reads of one file through a buffer, bounded by an end position.
class IndexReader {
  public:
    // The end is exclusive. The descriptor is borrowed, so it must stay open as long as the reader
    // is used.
    IndexReader(int fd, std::int64_t position, std::int64_t end) : fd_(fd), position_(position), end_(end) {}

    std::int64_t remaining() const { return end_ - position_; }
    std::int64_t position() const { return position_; }

    // Exactly size bytes, or false when the file (or the bound) ends first.
    bool Read(std::uint8_t* out, std::size_t size) {
        // Tested before anything is copied, so a request beyond the bound consumes nothing.
        if (static_cast<std::int64_t>(size) > remaining()) return false;
        while (size > 0) {
            // When the buffer is drained, position_ is also the file position of the first byte
            // not yet buffered, which is why Fill can read from there.
            if (begin_ == filled_ && !Fill()) return false;
            const std::size_t n = std::min(size, filled_ - begin_);
            std::copy_n(buffer_.data() + begin_, n, out);
            begin_ += n;
            out += n;
            size -= n;
            position_ += static_cast<std::int64_t>(n);
        }
        return true;
    }

  private:
    bool Fill() {
        // Not zero here, since Read has checked the bound. With 100 bytes left it asks for 100,
        // not 65536.
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(buffer_.size(), remaining()));
        for (;;) {
            const ssize_t n = ::pread(fd_, buffer_.data(), want, position_);
            if (n < 0 && errno == EINTR) continue;
            // Zero means that the file ends before the bound, for example because it shrank after
            // its size was taken.
            if (n <= 0) return false;
            begin_ = 0;
            filled_ = static_cast<std::size_t>(n);
            return true;
        }
    }

    int fd_;
    std::int64_t position_;
    std::int64_t end_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(65536);
    std::size_t begin_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace

std::string IndexDamage::Describe() const {
    return "damaged at offset " + std::to_string(offset) + " (" + reason + "); " + std::to_string(read) +
           " of " + std::to_string(count) + " records read";
}

void VirtualFileSystem::Load(const std::string& fileSystemPath) {
    fileSystemPath_ = fileSystemPath;
    ReadIndex(
        fileSystemPath,
        [this](FileEntry&& entry) {
            // The entry is moved into the list first and inspected there. List iterators stay
            // valid as more records are appended, so the map can hold them; assigning through the
            // map lets a later record replace an earlier one with the same path.
            allNodes.push_back(std::move(entry));
            if (allNodes.back().state == FileEntryState::Occupied) {
                fileEntryDict[allNodes.back().filePath] = std::prev(allNodes.end());
            }
        },
        indexOffset_, &damage_);
}

bool VirtualFileSystem::ReadIndex(const std::string& fileSystemPath,
                                  const std::function<void(FileEntry&&)>& visit, std::int64_t& indexOffset,
                                  std::optional<IndexDamage>* damage) {
    if (damage) damage->reset();
    const int fd = ::open(fileSystemPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Closes the descriptor on every way out, including an exception from visit.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Anything but a regular file counts as no file: the result is false and no damage is set.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;

    std::int32_t count = 0;
    std::int32_t read = 0;
    // Every damage ends the reading here; the records visited so far stay.
    auto stop = [&](std::int64_t offset, std::string reason) {
        // count and read are captured by reference, so the report holds their values at the moment
        // of the stop. The result is true because there was a file to read.
        if (damage) *damage = IndexDamage{offset, count, read, std::move(reason)};
        return true;
    };
    const std::int64_t fileLength = st.st_size;
    if (fileLength < 8)
        return stop(0,
                    "the file has " + std::to_string(fileLength) + " bytes, fewer than its 8-byte trailer");
    const std::int64_t trailer = fileLength - 8;

    std::uint8_t word[8];
    if (!ReadExactlyAt(fd, word, 8, trailer)) return stop(trailer, "the trailer cannot be read");
    indexOffset = GetInt64BE(word);
    // The count and the records lie between the index position and the trailer.
    if (indexOffset < 0 || indexOffset > trailer - 4) {
        // For a file of 100 bytes the trailer starts at 92 and the count needs 4 bytes, so 88 is
        // the last valid position. 95 is inside the file but leaves no room; 150 is outside it.
        const std::string position = "the trailer's index position " + std::to_string(indexOffset);
        if (indexOffset < 0 || indexOffset >= fileLength)
            return stop(trailer, position + " lies outside the file of " + std::to_string(fileLength) +
                                     " bytes (a cut or overwritten trailer)");
        return stop(trailer, position + " leaves no room for the index before the trailer");
    }

    IndexReader reader(fd, indexOffset, trailer);
    if (!reader.Read(word, 4)) return stop(indexOffset, "the record count cannot be read");
    count = GetInt32BE(word);

    std::vector<std::uint8_t> buffer(kInitialBufferSize);
    std::int64_t slotsEnd = 0;  // slots are listed in ascending order and do not overlap
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int64_t at = reader.position();
        // Named only when damaged: the loop stays free of allocations for good records.
        const auto record = [i] { return "record " + std::to_string(i + 1); };
        if (!reader.Read(word, 4)) return stop(at, record() + ": its length runs into the trailer");
        const std::int32_t recordLength = GetInt32BE(word);
        // Checked against what is left before anything is allocated.
        if (recordLength < 0 || recordLength > reader.remaining())
            return stop(at, record() + ": its length " + std::to_string(recordLength) +
                                " does not fit before the trailer");
        const auto size = static_cast<std::size_t>(recordLength);
        // The buffer is reused between records and at least doubles when it grows: from 10240, a
        // record of 12000 bytes gives 20480 and one of 30000 gives 30000.
        if (size > buffer.size()) buffer.resize(std::max(size, buffer.size() * 2));
        if (!reader.Read(buffer.data(), size))
            return stop(at, record() + ": cut short by the end of the file");

        FileEntry entry;
        if (!entry.Deserialize(buffer.data(), size))
            return stop(at, record() + ": its fields run past its length");
        // Gaps between slots are allowed, overlaps are not. With indexOffset 1000 and slotsEnd
        // 400, a slot at 400 of 600 bytes passes, one at 399 overlaps, and one of 601 bytes runs
        // into the index. The last test subtracts instead of adding, so huge values cannot
        // overflow.
        if (entry.offset < 0 || entry.length < 0 || entry.fileEntryLength < 0 ||
            entry.length > entry.fileEntryLength || entry.length > std::numeric_limits<std::int32_t>::max() ||
            entry.offset < slotsEnd || entry.fileEntryLength > indexOffset - entry.offset) {
            return stop(at, record() + ": its slot lies outside the data area or overlaps the one before");
        }
        if (entry.state == FileEntryState::Occupied && entry.filePath.empty())
            return stop(at, record() + ": an occupied slot without a path");
        // Uses the slot's full size, not the file's length, and counts free slots too. It is taken
        // before the entry is moved away below.
        slotsEnd = entry.offset + entry.fileEntryLength;

        visit(std::move(entry));
        ++read;
    }
    return true;
}

// The path is compared as given. The pointer leads into allNodes, so it holds until that record is
// removed.
const FileEntry* VirtualFileSystem::Get(const std::string& path) const {
    const auto it = fileEntryDict.find(path);
    return it == fileEntryDict.end() ? nullptr : &*it->second;
}

// Returns copies, which do not depend on the container afterwards.
std::vector<FileEntry> VirtualFileSystem::GetAllFiles() const {
    std::vector<FileEntry> files;
    for (const FileEntry& entry : allNodes) {
        if (entry.state == FileEntryState::Occupied) files.push_back(entry);
    }
    return files;
}

}  // namespace res
