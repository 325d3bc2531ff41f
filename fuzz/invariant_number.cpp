// Reads arbitrary bytes as an analytics number: nothing may crash, an accepted text holds only the
// fixed form's characters, and an accepted value is finite and reads back the same from its shortest
// text.
#include "platform/invariant_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = platform::ParseInvariantDouble(text);
    if (!value) return 0;
    if (!std::isfinite(*value)) std::abort();
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
            std::abort();
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *value);
    if (error != std::errc()) std::abort();
    auto again = platform::ParseInvariantDouble(std::string_view(buffer, end - buffer));
    if (!again || *again != *value) std::abort();
    return 0;
}
