// OpencoreCodec: 16-bit mono speech at 8000 samples per second to the AMR-NB storage format and back,
// 160 samples a frame, through the opencore-amr library opened at run time.
//
// The storage format is the 6-byte header "#!AMR\n", then frames of one header byte (frame type in bits
// 3 to 6) and the payload that `sizes` gives for the type; a type whose size is 0 carries no payload.
// The results are the codec's shared output buffers, valid up to the returned size and only until the
// next call of the same operation; callers copy what they keep. Calls are serialised with one lock.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

class OpencoreCodec {
  public:
    static constexpr std::int32_t SAMPLE_FRAME_RATE = 8000;
    static constexpr const char* amr = "amr-codec";
    static constexpr std::array<std::uint8_t, 6> FileHeader = {'#', '!', 'A', 'M', 'R', '\n'};

    static constexpr std::size_t DEFAULT_ENCODE_OUTPUT_BUFFER_SIZE = 10240;
    static constexpr std::size_t ENCODE_INPUT_PROCESS_BUFFER = 160;
    static constexpr std::size_t ENCODE_PROCESS_BUFFER_SIZE = 500;
    static constexpr std::size_t DEFAULT_DECODE_OUTPUT_BUFFER_SIZE = 10240;
    static constexpr std::size_t DECODE_INPUT_PROCESS_BUFFER_SIZE = 32;
    static constexpr std::size_t DECODE_PROCESS_BUFFER_SIZE = 160;

    // Payload bytes by frame type: the eight speech modes, comfort noise, three more, and four without.
    static constexpr std::array<std::int32_t, 16> sizes = {12, 13, 15, 17, 19, 20, 26, 31,
                                                           5,  6,  5,  5,  0,  0,  0,  0};

    // Encodes every whole frame of 160 samples that starts below `len` and lies inside `input`, in
    // speech mode `mode` (0 to 7), behind the header. A shorter tail is dropped.
    static bool encode(std::span<const std::int16_t> input, std::int32_t len, std::int32_t mode,
                       const std::vector<std::uint8_t>*& output, std::int32_t& size);

    // Decodes frames from byte 6 (the header is skipped unchecked) while the read position is below
    // `len`; stops at a type without payload or a header byte with nothing behind it. A payload that
    // runs past the end of `input`, or a read position past its end, fails the whole call.
    static bool decode(std::span<const std::uint8_t> input, std::int32_t len,
                       const std::vector<std::int16_t>*& output, std::int32_t& size);

    // The library files tried in turn: the phone package's "lib" + amr + ".so", then the system's
    // opencore AMR-NB library. Setting them drops the library opened so far (the next call opens anew).
    static std::vector<std::string> LibraryNames();
    static void SetLibraryNames(std::vector<std::string> names);
};

}  // namespace platform
