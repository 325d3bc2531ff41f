// Audio clips and sources on a silent backend: nothing is heard, but every source keeps its playback
// state (clip, loop, volume, whether it plays) and the recent play, stop and one-shot calls, so callers
// and tests can see what would sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/component.h"

namespace engine {

// A clip of interleaved 32-bit float samples. Clips are shared: a source holds the clip it plays, and the
// clip is released when its last holder lets go. A clip is an asset, so bundles carry clips.
class AudioClip : public Asset {
  public:
    // A clip of lengthSamples samples per channel, all zero. Counts and rates below 1 are an error.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency,
                                             bool stream);
    // Decodes a WAV, Ogg Vorbis or FLAC file (through libsndfile) into a clip that is not streamed.
    // Throws std::runtime_error when the bytes are not such a file, or when the decoded samples would
    // take more than maxSampleBytes.
    static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const std::uint8_t> bytes,
                                             std::int64_t maxSampleBytes);
    ~AudioClip() override;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    int samples() const { return lengthSamples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    bool stream() const { return stream_; }
    float length() const { return static_cast<float>(lengthSamples_) / static_cast<float>(frequency_); }

    // Copies data in from sample frame offsetSamples; false (nothing copied) when it does not fit.
    bool SetData(std::span<const float> data, int offsetSamples);
    const std::vector<float>& data() const { return data_; }

    // Clips alive in the process, for leak checks.
    static int LiveCount();

  protected:
    void ReleaseContent() override { data_.clear(); }

  private:
    AudioClip(std::string name, int lengthSamples, int channels, int frequency, bool stream);
    int lengthSamples_;
    int channels_;
    int frequency_;
    bool stream_;
    std::vector<float> data_;
};

enum class AudioEventKind { Play, Stop, PlayOneShot };

struct AudioEvent {
    AudioEventKind kind;
    std::weak_ptr<AudioClip> clip;  // weak, so the history keeps no clip alive
    std::string clipName;
    bool loop = false;
    float volumeScale = 1;  // PlayOneShot only
};

// The playback state of one source.
class AudioSourceState {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;

    bool isPlaying() const { return playing_; }
    // Starts the clip from the beginning (a source without a clip does nothing).
    void Play();
    void Stop();
    // Plays the clip once over whatever the source plays; the source's own clip and state are unchanged.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);

    // The most recent calls, oldest first (at most kHistory).
    static constexpr std::size_t kHistory = 64;
    const std::deque<AudioEvent>& history() const { return history_; }

  private:
    void Record(AudioEvent event);
    bool playing_ = false;
    std::deque<AudioEvent> history_;
};

// An audio source: a component that plays clips on the silent backend.
class AudioSource : public Component, public AudioSourceState {};

}  // namespace engine
