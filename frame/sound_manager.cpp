#include "frame/sound_manager.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/game_object.h"

namespace frame {

void SoundManager::Start() {
    core::Manager::Start();
    engine::GameObject* object = gameObject();
    engine::AudioSource* own = object->GetComponent<engine::AudioSource>();
    BGaudio = own ? own : object->AddComponent<engine::AudioSource>();
    if (!VoiceAudio) VoiceAudio = object->AddComponent<engine::AudioSource>();
    if (!BattleAudio) BattleAudio = object->AddComponent<engine::AudioSource>();
}

void SoundManager::PlayBackground(const std::shared_ptr<engine::AudioClip>& clip, bool loop) {
    if (BGaudio->clip && BGaudio->clip != clip) StopBackground();
    BGaudio->loop = loop;
    BGaudio->clip = clip;
    BGaudio->Play();
}

void SoundManager::PlayBacksound(const std::shared_ptr<engine::AudioClip>& clip) {
    PlayBackground(clip, true);
}

void SoundManager::PlayBacksoundOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    PlayBackground(clip, false);
}

void SoundManager::StopBackground() {
    BGaudio->Stop();
    BGaudio->clip = nullptr;
}

void SoundManager::PlaySoundEffect(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!clip) return;
    // A silent (or nearly silent) background gives no finite scale; the effect then plays at its own
    // volume.
    float scale = effectVolume / BGaudio->volume;
    if (!(BGaudio->volume > 0) || !std::isfinite(scale)) scale = effectVolume;
    BGaudio->PlayOneShot(clip, scale);
}

void SoundManager::PlayVoice(std::span<const float> samples) {
    if (samples.empty()) return;
    if (samples.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("PlayVoice: too many samples for one clip");
    auto clip = engine::AudioClip::Create(kVoiceClipName, static_cast<int>(samples.size()), 1,
                                          kVoiceFrequency, false);
    clip->SetData(samples, 0);
    // The source held the only other reference to the clip it played, so the old clip goes now.
    VoiceAudio->clip = std::move(clip);
    VoiceAudio->Play();
}

}  // namespace frame
