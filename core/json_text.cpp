/*
 * Parses JSON text and, on a syntax error, turns the parser's byte position into a line and
 * column.
 */
#include "core/json_text.h"

#include <algorithm>

namespace core {

std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string* why) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        if (!why) return std::nullopt;
        // e.byte counts from 1 and names the byte the parser gave up on.
        const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        std::size_t line = 1, column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        *why = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not valid JSON" +
               (text.empty() ? " (the file is empty)" : "");
        return std::nullopt;
    }
}

}  // namespace core
