// Small helpers for reading loose files: lengths and exact byte ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "resources/load_manager_utils.h"

namespace res {

// Length of the regular file at path; std::nullopt when there is none.
std::optional<std::int64_t> RegularFileLength(const std::string& path);
bool IsFileOrFolder(const std::string& path);
// The whole regular file; std::nullopt on any failure.
std::optional<ByteArray> ReadWholeFile(const std::string& path);
// Exactly size bytes from offset; std::nullopt when the file cannot deliver them all.
std::optional<ByteArray> ReadFileRange(const std::string& path, std::int64_t offset, std::int64_t size);
// Exactly size bytes from offset of an open descriptor into out (pread, so the descriptor's position
// stays); false on an error or when the file ends before the range does.
bool ReadExactlyAt(int fd, std::uint8_t* out, std::int64_t size, std::int64_t offset);

}  // namespace res
