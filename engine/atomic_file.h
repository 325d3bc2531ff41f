// Whole-file replacement that never leaves a half-written file behind: write aside, flush, rename.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Writes bytes to path through a temporary file in the same folder, made with the given permissions;
// throws std::runtime_error on failure, leaving any previous file untouched and no temporary behind.
void WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0644);

}  // namespace engine
