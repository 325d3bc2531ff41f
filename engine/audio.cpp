#include "engine/audio.h"

#include <sndfile.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace engine {
namespace {
std::atomic<int> g_liveClips{0};
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency,
                                             bool stream) {
    if (lengthSamples < 1 || channels < 1 || frequency < 1)
        throw std::invalid_argument("AudioClip.Create: length, channels and frequency must be positive");
    return std::shared_ptr<AudioClip>(
        new AudioClip(std::move(name), lengthSamples, channels, frequency, stream));
}

namespace {

// libsndfile's virtual I/O over a byte span.
struct MemoryFile {
    std::span<const std::uint8_t> bytes;
    sf_count_t pos = 0;
};
sf_count_t MemLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->pos + offset : size + offset;
    if (to < 0 || to > size) return -1;
    f->pos = to;
    return to;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t left = static_cast<sf_count_t>(f->bytes.size()) - f->pos;
    const sf_count_t n = count < left ? count : left;
    if (n <= 0) return 0;
    std::memcpy(out, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t MemTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const std::uint8_t> bytes,
                                             std::int64_t maxSampleBytes) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) throw std::runtime_error("audio clip " + name + " is not a WAV, Ogg Vorbis or FLAC file");
    struct Closer {
        SNDFILE* sf;
        ~Closer() { sf_close(sf); }
    } closer{sf};
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_OGG && major != SF_FORMAT_FLAC)
        throw std::runtime_error("audio clip " + name + " is not a WAV, Ogg Vorbis or FLAC file");
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 1 ||
        info.frames > std::numeric_limits<int>::max())
        throw std::runtime_error("audio clip " + name + " has no usable samples");
    // Checked before the samples are allocated.
    if (info.frames > maxSampleBytes / static_cast<std::int64_t>(sizeof(float)) / info.channels)
        throw std::runtime_error("audio clip " + name + " decodes to more than the allowed size");
    auto clip = Create(std::move(name), static_cast<int>(info.frames), info.channels, info.samplerate, false);
    const sf_count_t got = sf_readf_float(sf, clip->data_.data(), info.frames);
    if (got != info.frames) throw std::runtime_error("audio clip " + clip->name() + " is cut short");
    return clip;
}

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency, bool stream)
    : Asset(std::move(name), AssetType::AudioClip),
      lengthSamples_(lengthSamples),
      channels_(channels),
      frequency_(frequency),
      stream_(stream),
      data_(static_cast<std::size_t>(lengthSamples) * static_cast<std::size_t>(channels), 0.0f) {
    ++g_liveClips;
}

AudioClip::~AudioClip() {
    --g_liveClips;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
    if (offsetSamples < 0) return false;
    std::size_t start = static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
    if (start > data_.size() || data.size() > data_.size() - start) return false;
    std::copy(data.begin(), data.end(), data_.begin() + static_cast<std::ptrdiff_t>(start));
    return true;
}

int AudioClip::LiveCount() {
    return g_liveClips.load();
}

void AudioSourceState::Record(AudioEvent event) {
    if (history_.size() == kHistory) history_.pop_front();
    history_.push_back(std::move(event));
}

void AudioSourceState::Play() {
    if (!clip) return;
    playing_ = true;
    Record({AudioEventKind::Play, clip, clip->name(), loop, 1});
}

void AudioSourceState::Stop() {
    playing_ = false;
    Record({AudioEventKind::Stop, clip, clip ? clip->name() : std::string(), loop, 1});
}

void AudioSourceState::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    Record({AudioEventKind::PlayOneShot, oneShot, oneShot->name(), false, volumeScale});
}

}  // namespace engine
