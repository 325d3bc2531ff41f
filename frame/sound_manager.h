// The sound manager: background music, one-shot sound effects and recorded voice for the scripts, on
// three audio sources of the manager's object.
#pragma once

#include <memory>
#include <span>

#include "core/base.h"
#include "engine/audio.h"
#include "engine/object.h"

namespace frame {

class SoundManager : public core::Manager {
  public:
    static constexpr int kVoiceFrequency = 8000;
    static constexpr const char* kVoiceClipName = "Voice";

    // First frame: the object's own audio source (or a new one) plays the background; voice and battle
    // get sources of their own when not set.
    void Start() override;

    // Loops the clip from its beginning; another clip playing is stopped first.
    void PlayBacksound(const std::shared_ptr<engine::AudioClip>& clip);
    // The same, played once.
    void PlayBacksoundOnce(const std::shared_ptr<engine::AudioClip>& clip);
    // Stops the background and takes its clip away.
    void StopBackground();
    // Plays the clip once over the background, sounding at effectVolume whatever the background volume.
    void PlaySoundEffect(const std::shared_ptr<engine::AudioClip>& clip);
    // Plays the samples (mono, 8000 Hz) as a new clip "Voice" on the voice source; no samples, no clip.
    void PlayVoice(std::span<const float> samples);

    engine::Ref<engine::AudioSource> BGaudio;
    engine::Ref<engine::AudioSource> VoiceAudio;
    engine::Ref<engine::AudioSource> BattleAudio;
    float effectVolume = 1;

  private:
    void PlayBackground(const std::shared_ptr<engine::AudioClip>& clip, bool loop);
};

}  // namespace frame
