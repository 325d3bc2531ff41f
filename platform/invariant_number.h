// Reading numbers the way the analytics parameters are written ("en-US": "." before the fraction), never
// by the process locale. Accepted: an optional sign, digits, one optional "." with the fraction (at
// least one digit in all), and an optional exponent ("e" or "E", an optional sign, digits); nothing
// else, not even blanks. NaN, infinities and values too large for the type are refused; a value too
// small reads as zero.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

std::optional<double> ParseInvariantDouble(std::string_view text);
std::optional<float> ParseInvariantFloat(std::string_view text);

}  // namespace platform
