// Answers from outside the client (an SDK's result, a plugin's message) read as JSON under one rule:
// no exception, and no nesting deeper than kMaxAnswerDepth, so that no answer can raise out of a
// handler or exhaust the stack of code that walks the value.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace platform {

inline constexpr int kMaxAnswerDepth = 64;

// The parsed value, or a discarded value when the text is not JSON or nests too deeply.
nlohmann::json ParseOutsideJson(std::string_view text);

}  // namespace platform
