/*
 * Converts the bytes of a text file into UTF-8. DecodeText walks the input by the rules of the
 * given encoding and hands UTF-16 characters to AppendUtf8; input it cannot map becomes a
 * substitute character, so decoding does not fail.
 */
#include "resources/i_load_manager.h"

namespace res {
namespace {

// The lead byte carries the top bits and each following byte six more: 0x20AC becomes E2 82 AC.
// Surrogates must be dealt with by the caller, as they are not checked here.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::string DecodeText(const ByteArray& bytes, TextEncoding encoding) {
    std::string out;
    switch (encoding) {
        case TextEncoding::UTF8:
            out.assign(bytes.begin(), bytes.end());
            break;
        case TextEncoding::ASCII:
            for (std::uint8_t b : bytes) out += b < 0x80 ? static_cast<char>(b) : '?';
            break;
        case TextEncoding::Unicode:
            // Stops before a lone last byte, which is handled after the loop.
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
                char32_t unit = bytes[i] | (bytes[i + 1] << 8);
                if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                    const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
                    if (low >= 0xDC00 && low < 0xE000) {
                        // Each half of the pair gives ten bits: D83D DE00 yields 0x10000 + 0xF400
                        // + 0x200 = 0x1F600. The extra step of 2 then skips the low half.
                        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        i += 2;
                        continue;
                    }
                }
                // A surrogate without its partner is replaced alone; the unit after it is still
                // decoded on its own.
                AppendUtf8(out, (unit >= 0xD800 && unit < 0xE000) ? kReplacement : unit);
            }
            if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
            break;
    }
    return out;
}

}  // namespace res
