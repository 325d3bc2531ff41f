// The voice codec encoding and decoding 60 s of speech-like audio, beside the same frames sent straight
// through the AMR-NB library; `realtime` is how many times faster than real time the codec runs.
#include "platform/opencore_codec.h"

#include <benchmark/benchmark.h>
#include <interf_dec.h>
#include <interf_enc.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/ratio.h"

namespace {

constexpr int kSeconds = 60;
constexpr int kSamples = 8000 * kSeconds;

std::vector<std::int16_t> SpeechLike(int samples) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(samples));
    double phase = 0;
    std::uint32_t noise = 1;
    for (int i = 0; i < samples; ++i) {
        const double t = i / 8000.0;
        phase += 2 * M_PI * (120 + 40 * std::sin(2 * M_PI * 0.7 * t)) / 8000.0;
        double v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(h * phase) / h;
        noise = noise * 1664525u + 1013904223u;
        v = v * (0.55 + 0.45 * std::sin(2 * M_PI * 4 * t)) * 6000 +
            (static_cast<int>(noise >> 20) - 2048) * 0.5;
        out[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v);
    }
    return out;
}

void BM_EncodeDecode60s(benchmark::State& state) {
    const auto speech = SpeechLike(kSamples);
    const int mode = static_cast<int>(state.range(0));
    std::vector<std::int16_t> decoded(kSamples);

    auto measured = [&] {
        const std::vector<std::uint8_t>* encoded = nullptr;
        std::int32_t size = 0;
        platform::OpencoreCodec::encode(speech, kSamples, mode, encoded, size);
        // The decoder reads the encoder's buffer in place: the two operations share no buffer.
        const std::vector<std::int16_t>* out = nullptr;
        std::int32_t samples = 0;
        platform::OpencoreCodec::decode(std::span(*encoded).first(static_cast<std::size_t>(size)), size, out,
                                        samples);
        benchmark::DoNotOptimize(out->data());
    };

    // The same work with the library called directly: one state each, a frame at a time.
    std::vector<std::uint8_t> direct(6 + kSamples / 160 * 32);
    auto baseline = [&] {
        std::memcpy(direct.data(), "#!AMR\n", 6);
        std::size_t pos = 6;
        void* enc = Encoder_Interface_init(0);
        for (int start = 0; start + 160 <= kSamples; start += 160) {
            pos += static_cast<std::size_t>(Encoder_Interface_Encode(
                enc, static_cast<Mode>(mode), speech.data() + start, direct.data() + pos, 0));
        }
        Encoder_Interface_exit(enc);
        void* dec = Decoder_Interface_init();
        std::size_t read = 6;
        std::int16_t* out = decoded.data();
        while (read < pos) {
            Decoder_Interface_Decode(dec, direct.data() + read, out, 0);
            read += 1 + static_cast<std::size_t>(platform::OpencoreCodec::sizes[(direct[read] >> 3) & 0x0F]);
            out += 160;
        }
        Decoder_Interface_exit(dec);
        benchmark::DoNotOptimize(decoded.data());
    };

    bench::RunRatio(state, 1.1, 1, measured, baseline, "the same frames straight through the AMR-NB library");
    state.counters["realtime"] = kSeconds * 1e9 / state.counters["ns"].value;
}

BENCHMARK(BM_EncodeDecode60s)->Arg(7)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
