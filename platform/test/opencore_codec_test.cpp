// The voice codec against the installed opencore AMR-NB library.
#include "platform/opencore_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using platform::OpencoreCodec;

// Samples in one AMR-NB frame: 20 ms at 8000 samples a second.
constexpr int kFrame = 160;
constexpr int kMode122 = 7;  // 32 bytes a frame with its header byte

// Voiced speech: a gliding pitch with a few harmonics under a syllable-rate envelope, plus a little noise.
std::vector<std::int16_t> SpeechLike(int samples) {
    // Sample i depends only on the samples before it and on fixed start values, so every run gives
    // the same data and a shorter result is a prefix of a longer one.
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    double phase = 0;
    std::uint32_t noise = 1;
    for (int i = 0; i < samples; ++i) {
        const double t = i / 8000.0;
        const double pitch = 120 + 40 * std::sin(2 * M_PI * 0.7 * t);
        // The phase is summed step by step because the pitch changes; computing it as pitch times
        // t would make the phase drift away from the intended pitch.
        phase += 2 * M_PI * pitch / 8000.0;
        const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * t);
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(h * phase) / h;
        // Unsigned arithmetic wraps by definition here. The shift keeps the top 12 bits, 0 to
        // 4095, so the noise added below lies between -1024 and 1023.5.
        noise = noise * 1664525u + 1013904223u;
        // The envelope runs from 0.1 to 1 and the six harmonics sum to less than 2.45, so the
        // value stays below about 14700 + 1024 and fits the 16-bit cast.
        v = v * envelope * 6000 + (static_cast<int>(noise >> 20) - 2048) * 0.5;
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v);
    }
    return out;
}

double Energy(const std::int16_t* samples, std::size_t n) {
    double sum = 0;
    // The product is formed in double, since a few loud samples squared would already overflow a
    // 32-bit sum.
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return sum;
}

// A storage-format file from frames given as (header byte, payload length); payload bytes are arbitrary.
std::vector<std::uint8_t> File(std::initializer_list<std::pair<std::uint8_t, int>> frames) {
    std::vector<std::uint8_t> out(OpencoreCodec::FileHeader.begin(), OpencoreCodec::FileHeader.end());
    // The fill value runs on across frames and wraps from 255 to 0, so neighbouring payloads
    // differ.
    std::uint8_t fill = 0x5A;
    for (auto [header, payload] : frames) {
        out.push_back(header);
        // The length is not checked against the frame type, which lets the decode tests build
        // frames that are cut short.
        for (int i = 0; i < payload; ++i) out.push_back(fill++);
    }
    return out;
}

// The frame type sits in bits 3 to 6 and 0x04 is the quality bit that marks an undamaged frame.
// Type 7 gives 0x38 | 0x04 = 0x3C.
std::uint8_t Header(int type) {
    return static_cast<std::uint8_t>((type << 3) | 0x04);
}

// Frame f is written when 160 * f is below len and 160 * (f + 1) does not exceed the array. With
// 320 samples and len 161 the second frame starts at 160, so it counts; with 479 samples the third
// would start at 320 but need 480, so it does not.
TEST(OpencoreCodec, EncodesEveryWholeFrameStartingBelowLen) {
    struct Case {
        int samples;
        int len;
        int frames;
    } cases[] = {
        {320, 320, 2}, {479, 479, 2},  // the 159-sample tail is dropped
        {320, 0, 0},   {320, -5, 0},
        {320, 160, 1}, {320, 161, 2},     // the second frame starts below len and lies in the array
        {100, 100, 0}, {320, 100000, 2},  // len past the array: only whole frames of the array
    };
    const auto speech = SpeechLike(479);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << " samples, len " << c.len);
        const std::vector<std::uint8_t>* output = nullptr;
        std::int32_t size = -1;
        // The span sets the real array length and len is passed separately, so the two limits can
        // disagree as the table needs.
        ASSERT_TRUE(OpencoreCodec::encode(std::span(speech).first(c.samples), c.len, kMode122, output, size));
        ASSERT_NE(output, nullptr);
        // The size covers the six-byte file header even when no frame was written, so a call with
        // len 0 still succeeds with 6 bytes.
        EXPECT_EQ(size, 6 + 32 * c.frames);
        EXPECT_TRUE(
            std::equal(OpencoreCodec::FileHeader.begin(), OpencoreCodec::FileHeader.end(), output->begin()));
        for (int f = 0; f < c.frames; ++f) EXPECT_EQ(((*output)[6 + 32 * f] >> 3) & 0x0F, kMode122);
    }
}

TEST(OpencoreCodec, EachSpeechModeWritesItsFrameTypeAndSize) {
    const auto speech = SpeechLike(kFrame * 3);
    for (int mode = 0; mode <= 7; ++mode) {
        SCOPED_TRACE(mode);
        const std::vector<std::uint8_t>* output = nullptr;
        std::int32_t size = 0;
        ASSERT_TRUE(OpencoreCodec::encode(speech, kFrame * 3, mode, output, size));
        // The table holds payload sizes, and each frame adds one header byte. Mode 7 has 31 + 1 =
        // 32 bytes, so three frames make 6 + 96 = 102.
        const int frameBytes = OpencoreCodec::sizes[static_cast<std::size_t>(mode)] + 1;
        ASSERT_EQ(size, 6 + 3 * frameBytes);
        for (int f = 0; f < 3; ++f) EXPECT_EQ(((*output)[6 + f * frameBytes] >> 3) & 0x0F, mode);
    }
}

// Types 8 and 9 are accepted by decode but cannot be chosen for encoding. The extreme integers
// check that both ends of the range are tested before the mode is used as an index.
TEST(OpencoreCodec, RefusesModesOutsideTheSpeechModes) {
    const auto speech = SpeechLike(kFrame);
    for (int mode : {-1, 8, 9, 15, 16, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(mode);
        // Starting from a non-null pointer and a size of 99 proves that a refused call clears both
        // outputs itself.
        std::vector<std::uint8_t> sentinel;
        const std::vector<std::uint8_t>* output = &sentinel;
        std::int32_t size = 99;
        EXPECT_FALSE(OpencoreCodec::encode(speech, kFrame, mode, output, size));
        EXPECT_EQ(output, nullptr);
        EXPECT_EQ(size, 0);
    }
}

// The same array goes through all eight modes, so a change made by any one of them shows in the
// single comparison at the end.
TEST(OpencoreCodec, LeavesTheCallersSamplesUnchanged) {
    const auto original = SpeechLike(kFrame * 20);
    auto samples = original;
    const std::vector<std::uint8_t>* output = nullptr;
    std::int32_t size = 0;
    for (int mode = 0; mode <= 7; ++mode) {
        ASSERT_TRUE(
            OpencoreCodec::encode(samples, static_cast<std::int32_t>(samples.size()), mode, output, size));
    }
    EXPECT_EQ(samples, original);
}

// The output buffer keeps the largest size a call needed, so this is the only test here whose encode
// fills more than 10240 bytes.
TEST(OpencoreCodec, EncodeOutputBufferDoublesOnlyWhenShort) {
    const auto speech = SpeechLike(kFrame * 400);
    const std::vector<std::uint8_t>* output = nullptr;
    std::int32_t size = 0;
    // The array holds 400 frames but len stops the call at 80, which needs 2566 bytes and fits the
    // initial 10240.
    ASSERT_TRUE(OpencoreCodec::encode(speech, kFrame * 80, kMode122, output, size));
    EXPECT_EQ(size, 6 + 2560);
    EXPECT_EQ(output->size(), 10240u);
    // This is the address of the vector object, not of its bytes; growing may move the bytes but
    // leaves this pointer valid.
    const auto* first = output;

    // 6 + 12800 bytes do not fit in 10240, and one doubling to 20480 is enough.
    ASSERT_TRUE(OpencoreCodec::encode(speech, kFrame * 400, kMode122, output, size));
    EXPECT_EQ(size, 6 + 400 * 32);
    EXPECT_EQ(output->size(), 20480u);
    EXPECT_EQ(output, first);  // the shared buffer itself, grown in place

    // The content written before a doubling survives it: the first frames match the shorter run's.
    std::vector<std::uint8_t> longRun(output->begin(), output->begin() + size);
    // This call overwrites the shared buffer, which is why the long run was copied out first. From
    // here size is the short run's 2566, so only the first 80 frames are compared; their equality
    // also means that the frames encoded by the earlier call do not influence this one.
    ASSERT_TRUE(OpencoreCodec::encode(speech, kFrame * 80, kMode122, output, size));
    EXPECT_EQ(output->size(), 20480u);  // never shrunk
    EXPECT_TRUE(std::equal(output->begin(), output->begin() + size, longRun.begin()));
}

// Decoding ends successfully at a type without a payload or at a lone last header byte, but fails
// when a payload has begun and is cut short. As in encode, a frame counts when it starts below
// len: len 7 decodes the whole frame that starts at byte 6, while len 38 ends exactly where the
// second would start. A len beyond the array fails, even when the array is too short for a file
// header.
TEST(OpencoreCodec, DecodeFollowsTheFramesUntilTheyEnd) {
    const std::uint8_t noData = Header(15);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> input;
        int len;  // -1: the input's length
        bool ok;
        int samples;
    } cases[] = {
        {"header alone", File({}), -1, true, 0},
        {"too short for a header", {'#', '!'}, -1, true, 0},
        {"two frames", File({{Header(7), 31}, {Header(0), 12}}), -1, true, 320},
        {"every type with a payload",
         File({{Header(0), 12},
               {Header(1), 13},
               {Header(2), 15},
               {Header(3), 17},
               {Header(4), 19},
               {Header(5), 20},
               {Header(6), 26},
               {Header(7), 31},
               {Header(8), 5},
               {Header(9), 6},
               {Header(10), 5},
               {Header(11), 5}}),
         -1, true, 12 * 160},
        {"stops at a no-data frame", File({{Header(7), 31}, {noData, 0}, {Header(7), 31}}), -1, true, 160},
        {"stops at type 12", File({{Header(7), 31}, {Header(12), 0}, {Header(7), 31}}), -1, true, 160},
        {"stops at a header byte with nothing behind it", File({{Header(7), 31}, {Header(7), 0}}), -1, true,
         160},
        {"a payload short by one byte fails", File({{Header(7), 31}, {Header(7), 30}}), -1, false, 0},
        {"a payload of one byte of twelve fails", File({{Header(0), 1}}), -1, false, 0},
        {"len 0", File({{Header(7), 31}}), 0, true, 0},
        {"negative len", File({{Header(7), 31}}), -1000, true, 0},
        {"len ends inside the first frame", File({{Header(7), 31}, {Header(7), 31}}), 7, true, 160},
        {"len ends behind the first frame", File({{Header(7), 31}, {Header(7), 31}}), 6 + 32, true, 160},
        {"len past the array fails", File({{Header(7), 31}}), 6 + 32 + 1, false, 0},
        {"len past a short array fails", {'#', '!'}, 7, false, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Because -1 stands for the full input, the negative-length case has to use another value,
        // -1000.
        const int len = c.len == -1 ? static_cast<int>(c.input.size()) : c.len;
        std::vector<std::int16_t> sentinel;
        // A non-null start value makes the null check below meaningful: a failed call has to reset
        // the pointer, and a successful one with no samples still has to return a buffer.
        const std::vector<std::int16_t>* output = &sentinel;
        std::int32_t size = 99;
        EXPECT_EQ(OpencoreCodec::decode(c.input, len, output, size), c.ok);
        EXPECT_EQ(size, c.samples);
        EXPECT_EQ(output != nullptr, c.ok);
    }
}

TEST(OpencoreCodec, DecodeSkipsTheFirstSixBytesUnchecked) {
    const auto speech = SpeechLike(kFrame * 4);
    const std::vector<std::uint8_t>* encoded = nullptr;
    std::int32_t encodedSize = 0;
    ASSERT_TRUE(OpencoreCodec::encode(speech, kFrame * 4, kMode122, encoded, encodedSize));
    // The returned vector is the whole shared buffer and is longer than the encoded data, so only
    // the first encodedSize bytes belong to the file.
    std::vector<std::uint8_t> file(encoded->begin(), encoded->begin() + encodedSize);

    const std::vector<std::int16_t>* output = nullptr;
    std::int32_t size = 0;
    ASSERT_TRUE(OpencoreCodec::decode(file, encodedSize, output, size));
    // Copied because the next decode writes into the same output buffer; comparing through the old
    // pointer would compare the second result with itself.
    const std::vector<std::int16_t> withHeader(output->begin(), output->begin() + size);

    // Only the file header is destroyed. The first frame's header byte is at index 6 and stays
    // intact, so the frames must decode to the same samples.
    std::fill(file.begin(), file.begin() + 6, 0xFF);
    ASSERT_TRUE(OpencoreCodec::decode(file, encodedSize, output, size));
    EXPECT_EQ(size, kFrame * 4);
    EXPECT_TRUE(std::equal(withHeader.begin(), withHeader.end(), output->begin()));
}

// Of the 16100 samples 100 whole frames are encoded, and the last 100 samples are lost, so the
// decoded size is 16000. The lowest, a middle and the highest mode are tried.
TEST(OpencoreCodec, SpeechSurvivesARoundTrip) {
    const int samples = 8000 * 2 + 100;  // two seconds and a tail that is dropped
    const auto speech = SpeechLike(samples);
    for (int mode : {0, 4, 7}) {
        SCOPED_TRACE(mode);
        const std::vector<std::uint8_t>* encoded = nullptr;
        std::int32_t encodedSize = 0;
        ASSERT_TRUE(OpencoreCodec::encode(speech, samples, mode, encoded, encodedSize));
        const std::vector<std::uint8_t> file(encoded->begin(), encoded->begin() + encodedSize);

        const std::vector<std::int16_t>* decoded = nullptr;
        std::int32_t size = 0;
        ASSERT_TRUE(OpencoreCodec::decode(file, encodedSize, decoded, size));
        ASSERT_EQ(size, 100 * kFrame);
        // The decoded buffer may be longer than size, so this is a lower bound that the energy
        // sums below rely on.
        ASSERT_GE(decoded->size(), static_cast<std::size_t>(size));
        // Leave out the first frames, where the decoder is still settling.
        const double in = Energy(speech.data() + 800, static_cast<std::size_t>(size) - 800);
        // Skipping 800 samples leaves out five frames, or 100 ms, on both sides, so the two sums
        // cover the same stretch.
        const double out = Energy(decoded->data() + 800, static_cast<std::size_t>(size) - 800);
        // The codec is lossy and does not reproduce single samples, so only the total energy is
        // compared, within a factor of two either way.
        EXPECT_GT(out, in * 0.5);
        EXPECT_LT(out, in * 2.0);
    }
}

TEST(OpencoreCodec, FailsWhenTheLibraryCannotBeLoaded) {
    // The library names are shared by all tests in the process, so they are kept here and put back
    // after the loop.
    const auto names = OpencoreCodec::LibraryNames();
    const auto speech = SpeechLike(kFrame);
    const auto file = File({{Header(7), 31}});
    for (const char* missing : {"libvandrel-no-such-amr-codec.so", "libz.so.1" /* opens, no codec in it */}) {
        SCOPED_TRACE(missing);
        OpencoreCodec::SetLibraryNames({missing});
        std::vector<std::uint8_t> encodedSentinel;
        std::vector<std::int16_t> decodedSentinel;
        const std::vector<std::uint8_t>* encoded = &encodedSentinel;
        const std::vector<std::int16_t>* decoded = &decodedSentinel;
        std::int32_t size = 99;
        // The checks in this loop are EXPECT and not ASSERT: an early return would skip the
        // restore below and leave later tests without a codec.
        EXPECT_FALSE(OpencoreCodec::encode(speech, kFrame, kMode122, encoded, size));
        EXPECT_EQ(encoded, nullptr);
        EXPECT_EQ(size, 0);
        // Set again because the failed encode has just written 0, which would hide a decode that
        // leaves the size alone.
        size = 99;
        EXPECT_FALSE(OpencoreCodec::decode(file, static_cast<std::int32_t>(file.size()), decoded, size));
        EXPECT_EQ(decoded, nullptr);
        EXPECT_EQ(size, 0);
    }
    OpencoreCodec::SetLibraryNames(names);
    const std::vector<std::uint8_t>* encoded = nullptr;
    std::int32_t size = 0;
    // Success after the failures shows that a failed load is not remembered once usable names are
    // set.
    EXPECT_TRUE(OpencoreCodec::encode(speech, kFrame, kMode122, encoded, size));
}

// Calls from several threads at once are serialised: each keeps its own sizes, none crashes.
TEST(OpencoreCodecThreaded, ConcurrentCallsAreSerialised) {
    const auto speech = SpeechLike(kFrame * 10);
    const auto file = File({{Header(7), 31}, {Header(0), 12}, {Header(5), 20}});
    std::vector<std::jthread> threads;
    // Worker threads only count mismatches in this atomic, and the main thread makes the one
    // assertion after they have ended.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes t while threads run.
        // Even numbers encode and odd ones decode, so both kinds of call compete.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                std::int32_t size = 0;
                if (t % 2 == 0) {
                    const std::vector<std::uint8_t>* out = nullptr;
                    // The frame count cycles from 1 to 10, within the ten frames of speech, giving
                    // sizes from 38 to 326. The bytes behind out are not read: the buffer is
                    // shared, and another thread may overwrite it as soon as this call returns.
                    if (!OpencoreCodec::encode(speech, kFrame * (1 + i % 10), kMode122, out, size) ||
                        size != 6 + 32 * (1 + i % 10))
                        ++wrong;
                } else {
                    const std::vector<std::int16_t>* out = nullptr;
                    // Three frames of types 7, 0 and 5 decode to 3 * 160 = 480 samples.
                    if (!OpencoreCodec::decode(file, static_cast<std::int32_t>(file.size()), out, size) ||
                        size != 480)
                        ++wrong;
                }
            }
        });
    }
    // Destroying a jthread joins it, so all calls have finished before the counter is read.
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
