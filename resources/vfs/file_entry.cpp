/*
 * Turns an index record into bytes and back, with integers written high byte first through the
 * four helpers, so the result does not depend on the machine's byte order. The path comes first
 * with its own length, and so shifts the position of the fields behind it.
 */
#include "resources/vfs/file_entry.h"

namespace res {

void PutInt32BE(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutInt64BE(std::vector<std::uint8_t>& out, std::int64_t value) {
    const auto v = static_cast<std::uint64_t>(value);
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

std::int32_t GetInt32BE(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | p[i];
    return static_cast<std::int32_t>(v);
}

std::int64_t GetInt64BE(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return static_cast<std::int64_t>(v);
}

std::vector<std::uint8_t> FileEntry::Serialize() const {
    std::vector<std::uint8_t> out;
    out.reserve(kFixedBytes + filePath.size());
    PutInt32BE(out, static_cast<std::int32_t>(filePath.size()));
    out.insert(out.end(), filePath.begin(), filePath.end());
    PutInt64BE(out, offset);
    PutInt64BE(out, length);
    PutInt64BE(out, fileEntryLength);
    PutInt32BE(out, static_cast<std::int32_t>(state));
    return out;
}

bool FileEntry::Deserialize(const std::uint8_t* bytes, std::size_t size) {
    if (size < 4) return false;
    const std::int32_t n = GetInt32BE(bytes);
    // Subtracts from size rather than adding to n, so a huge n cannot overflow; the fields behind
    // the path need 28 bytes. With size 40, a path of 8 bytes leaves exactly 28 and passes, one of
    // 9 fails.
    if (n < 0 || static_cast<std::size_t>(n) > size - 4 ||
        size - 4 - static_cast<std::size_t>(n) < kFixedBytes - 4) {
        return false;
    }
    const std::uint8_t* p = bytes + 4;
    filePath.assign(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    p += n;
    offset = GetInt64BE(p);
    length = GetInt64BE(p + 8);
    fileEntryLength = GetInt64BE(p + 16);
    state = static_cast<FileEntryState>(GetInt32BE(p + 24));
    return true;
}

}  // namespace res
