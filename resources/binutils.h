// Printable hex dumps of bytes and the positions of flag bytes in a text.
//
// Stateless; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace res {

class Binutils {
  public:
    // A dump of bytesPerLine bytes a line: 8-digit offset, the hex pairs (an extra blank before every
    // eighth), then the bytes as characters (below 0x20 as a middle dot), each line ended by "\n".
    // The result is UTF-8. bytesPerLine below 1 throws std::invalid_argument.
    static std::string HexDump(std::span<const uint8_t> bytes, int32_t bytesPerLine = 16);
    static std::string HexDump(std::string_view text, int32_t bytesPerLine = 16);
    // A missing array (nil from a script) dumps as "<null>".
    static std::string HexDump(std::nullptr_t, int32_t bytesPerLine = 16);

    // Positions, ascending, of the bytes of value 1 in the text's UTF-8 bytes.
    static std::vector<int32_t> BytesToIndexArray(std::string_view text);
};

}  // namespace res
