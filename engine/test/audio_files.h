// Sound files made in memory for tests: WAV, Ogg Vorbis and FLAC encodings of a tone, through libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace enginetest {

// The container and sample coding that EncodeAudio picks. Wav stores floats and keeps samples
// exactly, Flac rounds them to 16 bits, and OggVorbis is lossy.
enum class AudioFormat { Wav, OggVorbis, Flac };

// frames sample frames of a quiet sine tone on every channel.
inline std::vector<float> Tone(int frames, int channels) {
    // Samples are interleaved, frame f of channel c at f * channels + c. Each channel runs one
    // step ahead of the one before, so in frame 0 channel 0 is 0 and channel 1 about 0.025, and
    // swapped channels would not compare equal.
    std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(f * channels + c)] =
                0.5f * std::sin(0.05f * static_cast<float>(f + c));
    return samples;
}

inline std::vector<std::uint8_t> EncodeAudio(AudioFormat format, int channels, int rate,
                                             const std::vector<float>& samples) {
    // A file in memory: its contents and the position that the callbacks below share through their
    // user pointer.
    struct Out {
        std::vector<std::uint8_t> bytes;
        sf_count_t pos = 0;
    } out;
    // The callbacks are matched by position: length, seek, read, write, tell.
    SF_VIRTUAL_IO io{
        [](void* u) { return static_cast<sf_count_t>(static_cast<Out*>(u)->bytes.size()); },
        [](sf_count_t offset, int whence, void* u) -> sf_count_t {
            auto* o = static_cast<Out*>(u);
            const sf_count_t size = static_cast<sf_count_t>(o->bytes.size());
            const sf_count_t to = whence == SEEK_SET   ? offset
                                  : whence == SEEK_CUR ? o->pos + offset
                                                       : size + offset;
            if (to < 0) return -1;
            o->pos = to;
            return to;
        },
        [](void* dst, sf_count_t count, void* u) -> sf_count_t {
            auto* o = static_cast<Out*>(u);
            const sf_count_t left = static_cast<sf_count_t>(o->bytes.size()) - o->pos;
            // Cuts a read to what is left. With 100 bytes and the position at 90, a request for 20
            // gives 10; past the end it gives 0.
            const sf_count_t n = count < left ? count : (left > 0 ? left : 0);
            std::memcpy(dst, o->bytes.data() + o->pos, static_cast<std::size_t>(n));
            o->pos += n;
            return n;
        },
        [](const void* src, sf_count_t count, void* u) -> sf_count_t {
            auto* o = static_cast<Out*>(u);
            const auto end = static_cast<std::size_t>(o->pos + count);
            // Grows the file but never shrinks it, so the encoder can seek back and overwrite a
            // header without losing the data behind it.
            if (o->bytes.size() < end) o->bytes.resize(end);
            std::memcpy(o->bytes.data() + o->pos, src, static_cast<std::size_t>(count));
            o->pos += count;
            return count;
        },
        [](void* u) { return static_cast<Out*>(u)->pos; },
    };
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format == AudioFormat::Wav         ? (SF_FORMAT_WAV | SF_FORMAT_FLOAT)
                  : format == AudioFormat::OggVorbis ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS)
                                                     : (SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &out);
    if (!sf) throw std::runtime_error(std::string("cannot encode: ") + sf_strerror(nullptr));
    // This call counts frames, not single floats, hence the division by the channel count.
    sf_writef_float(sf, samples.data(),
                    static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels)));
    // Closing writes out what the encoder still holds and completes the header, so the bytes are
    // whole only after this.
    sf_close(sf);
    return out.bytes;
}

}  // namespace enginetest
