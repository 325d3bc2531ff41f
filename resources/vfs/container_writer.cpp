/*
 * Builds a whole container in memory and then writes it in one go. Slots are appended to one
 * buffer while a record is noted for each, so a record's offset is the buffer size at that moment;
 * the index follows, and the last 8 bytes tell where it starts.
 */
#include "resources/vfs/container_writer.h"

#include <stdexcept>

#include "engine/atomic_file.h"
#include "resources/vfs/file_entry.h"

namespace res {

ByteArray BuildContainer(const std::vector<ContainerItem>& items) {
    ByteArray out;
    std::vector<FileEntry> records;
    for (const ContainerItem& item : items) {
        if (item.padding < 0) throw std::invalid_argument("negative padding for " + item.path);
        FileEntry entry;
        entry.offset = static_cast<std::int64_t>(out.size());
        // The slot is the file plus its padding: 5 bytes with a padding of 3 give length 5 and
        // fileEntryLength 8.
        entry.fileEntryLength = static_cast<std::int64_t>(item.bytes.size()) + item.padding;
        if (item.free) {
            entry.state = FileEntryState::Unoccupy;
            // A free slot is filled with zeros, not item.bytes, and its record keeps an empty path
            // and length 0.
            out.resize(out.size() + static_cast<std::size_t>(entry.fileEntryLength), 0);
        } else {
            if (item.path.empty()) throw std::invalid_argument("a stored file needs a path");
            entry.filePath = item.path;
            entry.length = static_cast<std::int64_t>(item.bytes.size());
            entry.state = FileEntryState::Occupied;
            out.insert(out.end(), item.bytes.begin(), item.bytes.end());
            out.resize(out.size() + static_cast<std::size_t>(item.padding), 0);
        }
        records.push_back(std::move(entry));
    }
    const auto indexOffset = static_cast<std::int64_t>(out.size());
    PutInt32BE(out, static_cast<std::int32_t>(records.size()));
    for (const FileEntry& entry : records) {
        const ByteArray record = entry.Serialize();
        PutInt32BE(out, static_cast<std::int32_t>(record.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    PutInt64BE(out, indexOffset);
    return out;
}

void WriteContainer(const std::string& path, const std::vector<ContainerItem>& items) {
    const ByteArray bytes = BuildContainer(items);
    engine::WriteFileAtomically(path,
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace res
