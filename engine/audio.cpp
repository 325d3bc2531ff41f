#include "engine/audio.h"

#include <atomic>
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

AudioClip::AudioClip(std::string name, int lengthSamples, int channels, int frequency, bool stream)
    : name_(std::move(name)),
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
