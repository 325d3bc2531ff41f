#include "core/path_case.h"

#include <utf8proc.h>

namespace core {
namespace {

char LowerAscii(char c, bool backslashToSlash) {
    if (backslashToSlash && c == '\\') return '/';
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAscii(char c) {
    return (static_cast<unsigned char>(c) & 0x80) == 0;
}

}  // namespace

std::string LowerCasePath(std::string_view text, bool backslashToSlash) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsAscii(text[i])) {
            out.push_back(LowerAscii(text[i], backslashToSlash));
            ++i;
            continue;
        }
        utf8proc_int32_t cp = 0;
        const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                        static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
        if (n <= 0) {  // not UTF-8: the byte stays
            out.push_back(text[i]);
            ++i;
            continue;
        }
        utf8proc_uint8_t buf[4];
        const auto m = utf8proc_encode_char(utf8proc_tolower(cp), buf);
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(m));
        i += static_cast<std::size_t>(n);
    }
    return out;
}

bool PathsEqualIgnoringCase(std::string_view a, std::string_view b) {
    // ASCII characters fold to ASCII one for one, so an ASCII difference at the same place (after an
    // equal prefix) settles it; only a non-ASCII character needs the full mapping.
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsAscii(a[i]) || !IsAscii(b[i]))
            return LowerCasePath(a.substr(i), true) == LowerCasePath(b.substr(i), true);
        if (LowerAscii(a[i], true) != LowerAscii(b[i], true)) return false;
    }
    // One is a prefix of the other: the rest of the longer folds to something non-empty.
    return a.size() == b.size();
}

}  // namespace core
