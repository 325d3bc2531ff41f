// JSON text that people write by hand (settings, descriptions, rules files): parsed with a reason that
// says where the text stops being JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The document of text; std::nullopt when it is not JSON, with *why set to "line L, column C: not
// valid JSON" (lines and columns counted from 1, at the byte where reading stopped), followed by
// " (the file is empty)" for an empty text.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, std::string* why = nullptr);

}  // namespace core
