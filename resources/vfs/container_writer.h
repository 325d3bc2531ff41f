// Builds container files (.vq5) for the content tools and tests; the client itself never writes one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/load_manager_utils.h"

namespace res {

struct ContainerItem {
    std::string path;          // stored as given (the tools standardise it first)
    ByteArray bytes;           // the file; for a free slot only its size counts
    std::int64_t padding = 0;  // extra slot bytes after the file
    bool free = false;         // an Unoccupy record whose slot holds bytes.size() + padding bytes
};

// Slots in order from position 0, then the index and the trailer.
ByteArray BuildContainer(const std::vector<ContainerItem>& items);
// Writes the container atomically (a temporary file beside it, then a rename). Throws on failure.
void WriteContainer(const std::string& path, const std::vector<ContainerItem>& items);

}  // namespace res
