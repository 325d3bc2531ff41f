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

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kSoundManagerDocs[] = {
    {"AudioClip",
     "A sound: interleaved float samples.",
     {
         {"name", "Its name."},
         {"samples", "Its length in samples per channel."},
         {"channels", "Its number of channels."},
         {"frequency", "Its sample rate in Hz."},
     }},
    {"AudioSource",
     "A component that plays clips.",
     {
         {"clip", "The clip it plays, or nil."},
         {"volume", "Its volume, 0..1."},
         {"loop", "Whether the clip repeats."},
         {"isPlaying", "Whether it plays."},
     }},
    {"LuaFramework.SoundManager",
     "Background music, one-shot sound effects and recorded voice, on three audio sources of the "
     "manager's object.",
     {
         {"BGaudio", "The source of the background music."},
         {"VoiceAudio", "The source of recorded voice."},
         {"BattleAudio", "The source of the battle's sounds."},
         {"effectVolume", "The volume sound effects play at, whatever the background's."},
         {"PlayBacksound",
          "Loops the clip as the background from its beginning; another clip playing stops first."},
         {"PlayBacksoundOnce", "Plays the clip once as the background."},
         {"StopBackground", "Stops the background and takes its clip away."},
         {"PlaySoundEffect", "Plays the clip once over the background."},
         Doc::Method(
             "PlayVoice", "(samples: number[])",
             "Plays the samples (mono, 8000 Hz) as a new clip \"Voice\" on the voice source; no samples, "
             "no clip."),
     }},
};

void RegisterSoundManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kSoundManagerDocs);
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
