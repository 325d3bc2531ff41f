// Fuzzes the voice decoder: the input is a storage-format file; its first byte, when present, also
// chooses how much of it `len` covers, so lengths short of and past the array are reached too.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/opencore_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 16)) return 0;
    std::span<const std::uint8_t> input(data, size);
    const std::vector<std::int16_t>* output = nullptr;
    std::int32_t samples = 0;
    const bool ok = platform::OpencoreCodec::decode(input, static_cast<std::int32_t>(size), output, samples);
    if (ok != (output != nullptr) || samples % 160 != 0 || (ok && output->size() < std::size_t(samples)))
        __builtin_trap();
    if (size > 0) {
        const std::int32_t len = static_cast<std::int32_t>(size) + (data[0] % 64) - 32;
        platform::OpencoreCodec::decode(input, len, output, samples);
        if (output == nullptr && samples != 0) __builtin_trap();
    }
    return 0;
}
