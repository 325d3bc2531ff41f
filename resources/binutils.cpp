/*
 * Renders bytes as fixed-column hex dump lines, each built as a blank line that is filled in by
 * position, and finds the bytes of value 1 in a text.
 */
#include "resources/binutils.h"

#include <stdexcept>

namespace res {
namespace {

void AppendHex(std::string& s, size_t pos, uint64_t value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Fills from the last digit back, overwriting characters that must already be in s: 0x1A2 with
    // 8 digits becomes 000001A2.
    for (int i = digits - 1; i >= 0; --i, value >>= 4) s[pos + static_cast<size_t>(i)] = kHex[value & 0xF];
}

// A byte as the character of the same code (U+0000..U+00FF), control bytes as U+00B7, in UTF-8.
void AppendChar(std::string& s, uint8_t b) {
    if (b < 0x20) b = 0xB7;
    if (b < 0x80) {
        s.push_back(static_cast<char>(b));
    } else {
        // Two-byte UTF-8: the replacement 0xB7 becomes 0xC2 0xB7.
        s.push_back(static_cast<char>(0xC0 | (b >> 6)));
        s.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
}

}  // namespace

std::string Binutils::HexDump(std::span<const uint8_t> bytes, int32_t bytesPerLine) {
    if (bytesPerLine < 1) throw std::invalid_argument("HexDump: bytesPerLine must be at least 1");
    const size_t b = static_cast<size_t>(bytesPerLine);
    // For 16 bytes a line this is 11 + 48 + 1 + 2 = 62. The last pair starts at 11 + 45 + 1 = 57,
    // which leaves three blanks before the characters.
    const size_t charColumn = 11 + 3 * b + (b - 1) / 8 + 2;
    std::string out;
    for (size_t offset = 0; offset < bytes.size(); offset += b) {
        // The offset and hex columns are ASCII; the character columns may take two bytes each.
        std::string line(charColumn, ' ');
        AppendHex(line, 0, offset, 8);
        for (size_t j = 0; j < b && offset + j < bytes.size(); ++j)
            AppendHex(line, 11 + 3 * j + j / 8, bytes[offset + j], 2);
        // Runs over the full width even on a short last line, so that its character column is
        // padded like the others.
        for (size_t j = 0; j < b; ++j) {
            if (offset + j < bytes.size())
                AppendChar(line, bytes[offset + j]);
            else
                line.push_back(' ');
        }
        line.push_back('\n');
        out += line;
    }
    return out;
}

std::string Binutils::HexDump(std::string_view text, int32_t bytesPerLine) {
    return HexDump(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), bytesPerLine);
}

std::string Binutils::HexDump(std::nullptr_t, int32_t) {
    return "<null>";
}

std::vector<int32_t> Binutils::BytesToIndexArray(std::string_view text) {
    std::vector<int32_t> positions;
    // A text holding the bytes 1, 65, 1 gives positions 0 and 2.
    for (size_t i = 0; i < text.size(); ++i)
        if (static_cast<uint8_t>(text[i]) == 1) positions.push_back(static_cast<int32_t>(i));
    return positions;
}

}  // namespace res
