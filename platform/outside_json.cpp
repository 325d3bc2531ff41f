/*
 * Scans the text for its bracket depth before parsing it, so a value that nests too deeply is
 * never built. Both refusals look the same to the caller: a discarded value.
 */
#include "platform/outside_json.h"

namespace platform {
namespace {

// Counts the brackets outside strings; malformed text is left to the parser to refuse.
bool NestsWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 64th open level passes and the 65th is refused.
            if (++depth > kMaxAnswerDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace

nlohmann::json ParseOutsideJson(std::string_view text) {
    if (!NestsWithinLimit(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace platform
