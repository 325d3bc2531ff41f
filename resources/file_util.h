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

}  // namespace res
