/*
 * Parses decimal text independently of the process locale. One template scans the text by hand to
 * enforce the accepted grammar, rebuilds it in a plain form, and leaves the rounding to from_chars
 * in the target type. When from_chars reports a range error, the digits and exponent are examined
 * again to tell overflow, which is refused, from underflow, which gives zero.
 */
#include "platform/invariant_number.h"

#include <charconv>
#include <cmath>
#include <string>

namespace platform {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the accepted form in T itself (from_chars for float rounds once, to the nearest float).
template <class T>
std::optional<T> ParseInvariant(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t intStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fraction;
    if (i < n && text[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < n && IsDigit(text[i])) ++i;
        fraction = text.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && fraction.empty()) return std::nullopt;
    long exponent = 0;
    bool hasExponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        const std::size_t expStart = i;
        while (i < n && IsDigit(text[i])) {
            // The value stops growing once it reaches 100000, so it never exceeds 999999 and
            // cannot overflow, while the remaining digits are still consumed.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
        hasExponent = true;
    }
    // Anything left over refuses the whole text: "1,5" stops at the comma and "1.2.3" at the
    // second dot.
    if (i != n) return std::nullopt;

    // from_chars reads the C locale's form whatever the process locale is; it takes no leading "+".
    std::string plain;
    plain.reserve(n);
    // The sign is left out and a missing integer part becomes "0": "-.5e+3" is rebuilt as "0.5e3".
    // A dot without digits after it is dropped, so "5." becomes "5".
    plain.append(intDigits.empty() ? std::string_view("0") : intDigits);
    if (!fraction.empty()) plain.append(".").append(fraction);
    if (hasExponent) plain.append("e").append(std::to_string(exponent));
    T value = 0;
    auto [end, error] =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small: the place of the first significant digit tells which.
        std::size_t lead = intDigits.find_first_not_of('0');
        long magnitude;
        if (lead != std::string_view::npos) {
            // The power of ten of the leading digit: "0123e400" has lead 1 and size 4, giving 4 -
            // 1 - 1 + 400 = 402, which is refused as too large.
            magnitude = static_cast<long>(intDigits.size() - lead) - 1 + exponent;
        } else {
            std::size_t first = fraction.find_first_not_of('0');
            if (first == std::string_view::npos) return negative ? -T(0) : T(0);
            // For "0.001e-400" the first nonzero digit is at index 2, giving -2 - 1 - 400 = -403,
            // which is too small and reads as zero.
            magnitude = -static_cast<long>(first) - 1 + exponent;
        }
        if (magnitude >= 0) return std::nullopt;
        value = 0;
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    // The sign is applied last, so a negative value too small for the type gives negative zero.
    return negative ? -value : value;
}

}  // namespace

std::optional<double> ParseInvariantDouble(std::string_view text) {
    return ParseInvariant<double>(text);
}

std::optional<float> ParseInvariantFloat(std::string_view text) {
    return ParseInvariant<float>(text);
}

}  // namespace platform
