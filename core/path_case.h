// Case folding of paths: the Unicode simple lower-case mapping of every character, the same everywhere
// a path is standardised (load paths, bundle names, trusted digest keys, the content tools).
#pragma once

#include <string>
#include <string_view>

namespace core {

// Each code point of the UTF-8 text replaced by its simple lower-case mapping ("ÉTÉ" -> "été"); with
// backslashToSlash, every "\" becomes "/" as well. Bytes that are not valid UTF-8 are kept as they are.
std::string LowerCasePath(std::string_view text, bool backslashToSlash);

// Whether two paths are equal once both are lower-cased and their "\" turned into "/".
bool PathsEqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace core
