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

using binding::Check;
using binding::Push;
using ClipPtr = std::shared_ptr<engine::AudioClip>;

SoundManager* Self(lua_State* L) {
    return Check<SoundManager*>(L, 1);
}

int GetBGaudio(lua_State* L) {
    Push(L, Self(L)->BGaudio.get());
    return 1;
}
int GetVoiceAudio(lua_State* L) {
    Push(L, Self(L)->VoiceAudio.get());
    return 1;
}
int GetBattleAudio(lua_State* L) {
    Push(L, Self(L)->BattleAudio.get());
    return 1;
}
int GetEffectVolume(lua_State* L) {
    Push(L, Self(L)->effectVolume);
    return 1;
}
int SetEffectVolume(lua_State* L) {
    Self(L)->effectVolume = Check<float>(L, 2);
    return 0;
}
int PlayBacksound(lua_State* L) {
    Self(L)->PlayBacksound(Check<ClipPtr>(L, 2));
    return 0;
}
int PlayBacksoundOnce(lua_State* L) {
    Self(L)->PlayBacksoundOnce(Check<ClipPtr>(L, 2));
    return 0;
}
int StopBackground(lua_State* L) {
    Self(L)->StopBackground();
    return 0;
}
int PlaySoundEffect(lua_State* L) {
    Self(L)->PlaySoundEffect(Check<ClipPtr>(L, 2));
    return 0;
}
int PlayVoice(lua_State* L) {
    SoundManager* self = Self(L);
    std::vector<float> samples = Check<std::vector<float>>(L, 2);
    self->PlayVoice(samples);
    return 0;
}

engine::AudioSource* Source(lua_State* L) {
    return Check<engine::AudioSource*>(L, 1);
}

int SourceGetClip(lua_State* L) {
    Push(L, Source(L)->clip);
    return 1;
}
int SourceGetVolume(lua_State* L) {
    Push(L, Source(L)->volume);
    return 1;
}
int SourceSetVolume(lua_State* L) {
    Source(L)->volume = Check<float>(L, 2);
    return 0;
}
int SourceGetLoop(lua_State* L) {
    Push(L, Source(L)->loop);
    return 1;
}
int SourceSetLoop(lua_State* L) {
    Source(L)->loop = Check<bool>(L, 2);
    return 0;
}
int SourceIsPlaying(lua_State* L) {
    Push(L, Source(L)->isPlaying());
    return 1;
}

engine::AudioClip* Clip(lua_State* L) {
    return Check<engine::AudioClip*>(L, 1);
}

int ClipName(lua_State* L) {
    Push(L, Clip(L)->name());
    return 1;
}
int ClipSamples(lua_State* L) {
    Push(L, Clip(L)->samples());
    return 1;
}
int ClipChannels(lua_State* L) {
    Push(L, Clip(L)->channels());
    return 1;
}
int ClipFrequency(lua_State* L) {
    Push(L, Clip(L)->frequency());
    return 1;
}

}  // namespace

void RegisterSoundManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("");
    r.BeginClass<engine::AudioClip>("AudioClip");
    r.RegVar("name", ClipName, nullptr);
    r.RegVar("samples", ClipSamples, nullptr);
    r.RegVar("channels", ClipChannels, nullptr);
    r.RegVar("frequency", ClipFrequency, nullptr);
    r.EndClass();
    r.BeginClass<engine::AudioSource>("AudioSource");
    r.RegVar("clip", SourceGetClip, nullptr);
    r.RegVar("volume", SourceGetVolume, SourceSetVolume);
    r.RegVar("loop", SourceGetLoop, SourceSetLoop);
    r.RegVar("isPlaying", SourceIsPlaying, nullptr);
    r.EndClass();
    r.EndModule();

    r.BeginModule("LuaFramework");
    r.BeginClass<SoundManager, core::Manager>("SoundManager");
    r.RegVar("BGaudio", GetBGaudio, nullptr);
    r.RegVar("VoiceAudio", GetVoiceAudio, nullptr);
    r.RegVar("BattleAudio", GetBattleAudio, nullptr);
    r.RegVar("effectVolume", GetEffectVolume, SetEffectVolume);
    r.RegFunction("PlayBacksound", PlayBacksound);
    r.RegFunction("PlayBacksoundOnce", PlayBacksoundOnce);
    r.RegFunction("StopBackground", StopBackground);
    r.RegFunction("PlaySoundEffect", PlaySoundEffect);
    r.RegFunction("PlayVoice", PlayVoice);
    r.EndClass();
    r.EndModule();
}

}  // namespace frame
