// Script wrappers of SoundManager, AudioSource and AudioClip: argument checks, the call, the results.
#include "frame/sound_manager_lua.h"

#include <memory>
#include <vector>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "engine/audio.h"
#include "frame/sound_manager.h"

namespace frame {
namespace {

int PlayVoice(lua_State* L) {
    auto [self, samples] = binding::CheckArgs<binding::Self<SoundManager>, std::vector<float>>(L);
    self->PlayVoice(samples);
    return 0;
}

}  // namespace

void RegisterSoundManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("");
    r.BeginClass<engine::AudioClip>("AudioClip");
    r.Property<&engine::AudioClip::name, nullptr, engine::AudioClip>("name");  // declared on Asset
    r.Property<&engine::AudioClip::samples>("samples");
    r.Property<&engine::AudioClip::channels>("channels");
    r.Property<&engine::AudioClip::frequency>("frequency");
    r.EndClass();
    r.BeginClass<engine::AudioSource>("AudioSource");
    r.Property<&engine::AudioSource::clip, nullptr, engine::AudioSource>("clip");
    r.Property<&engine::AudioSource::volume, binding::Default{}, engine::AudioSource>("volume");
    r.Property<&engine::AudioSource::loop, binding::Default{}, engine::AudioSource>("loop");
    r.Property<&engine::AudioSource::isPlaying, nullptr, engine::AudioSource>("isPlaying");
    r.EndClass();
    r.EndModule();

    r.BeginModule("LuaFramework");
    r.BeginClass<SoundManager, core::Manager>("SoundManager");
    r.Property<&SoundManager::BGaudio, nullptr>("BGaudio");
    r.Property<&SoundManager::VoiceAudio, nullptr>("VoiceAudio");
    r.Property<&SoundManager::BattleAudio, nullptr>("BattleAudio");
    r.Property<&SoundManager::effectVolume>("effectVolume");
    r.Method<&SoundManager::PlayBacksound>("PlayBacksound");
    r.Method<&SoundManager::PlayBacksoundOnce>("PlayBacksoundOnce");
    r.Method<&SoundManager::StopBackground>("StopBackground");
    r.Method<&SoundManager::PlaySoundEffect>("PlaySoundEffect");
    r.RegFunction("PlayVoice", PlayVoice);
    r.EndClass();
    r.EndModule();
}

}  // namespace frame
