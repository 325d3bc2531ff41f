/*
 * Drives a SoundManager on a game object and reads the outcome from its audio sources: the clip,
 * the loop flag, the playing state and the recorded event history. The first tests call it from
 * C++; the last two call it from Lua through the registered wrappers, one with clips handed over
 * as globals and one with clips loaded from a bundle. The fixture steps the player once before
 * each test body, and the bodies then use the manager's sources directly.
 */
#include "frame/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "engine/audio.h"
#include "engine/bundle_writer.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/test/audio_files.h"
#include "frame/sound_manager_lua.h"
#include "resources/bundle_manager.h"
#include "resources/resource_manager_lua.h"
#include "resources/test/test_folder.h"

namespace {

using engine::AudioClip;
using engine::AudioEventKind;
using frame::SoundManager;

// Holds one player and one object carrying an AudioSource and a SoundManager. When SetUp returns,
// the manager's source fields must be filled, because the tests and Kinds() dereference BGaudio
// without a check.
class SoundManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The logger is reached through static calls and so is shared between tests; it is reset
        // here and again in TearDown to keep messages from carrying over.
        engine::Logger::Reset();
        player = std::make_unique<engine::Player>(std::make_shared<engine::ManualClock>());
        object = engine::GameObject::Create("GameManager");
        // Added before the manager, so a source is already on the object for it to take as
        // BGaudio.
        own = object->AddComponent<engine::AudioSource>();
        sound = object->AddComponent<SoundManager>();
        player->Step();
    }
    void TearDown() override {
        player.reset();
        engine::Logger::Reset();
    }
    static std::shared_ptr<AudioClip> Clip(const char* name) {
        return AudioClip::Create(name, 100, 1, 8000, false);
    }
    // Reduces the background source's history to its event kinds, oldest first. The history covers
    // the whole test so far, so an index such as Kinds()[2] counts from the first sound played,
    // not from the latest call.
    std::vector<AudioEventKind> Kinds() const {
        std::vector<AudioEventKind> out;
        for (const auto& e : sound->BGaudio->history()) out.push_back(e.kind);
        return out;
    }

    std::unique_ptr<engine::Player> player;
    // This and the two pointers below do not own what they point to; the fixture never deletes
    // them.
    engine::GameObject* object = nullptr;
    engine::AudioSource* own = nullptr;
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, FirstFrameUsesTheObjectsSourceAndAddsTwoMore) {
    EXPECT_EQ(sound->BGaudio.get(), own);
    ASSERT_TRUE(sound->VoiceAudio);
    ASSERT_TRUE(sound->BattleAudio);
    EXPECT_NE(sound->VoiceAudio.get(), own);
    EXPECT_NE(sound->VoiceAudio.get(), sound->BattleAudio.get());
    EXPECT_EQ(sound->effectVolume, 1);
}

// The history grows in three steps: the first call with a adds Play, the second adds Play with no
// Stop between, and the call with b adds Stop and then Play. The Stop is thus at index 2 and the
// new Play last.
TEST_F(SoundManagerTest, BackgroundRestartsTheSameClipAndStopsAnotherFirst) {
    auto a = Clip("a");
    auto b = Clip("b");
    sound->PlayBacksound(a);
    sound->PlayBacksound(a);
    EXPECT_EQ(Kinds(), (std::vector<AudioEventKind>{AudioEventKind::Play, AudioEventKind::Play}));
    sound->PlayBacksound(b);
    EXPECT_EQ(Kinds().back(), AudioEventKind::Play);
    EXPECT_EQ(Kinds()[2], AudioEventKind::Stop);
    EXPECT_EQ(sound->BGaudio->clip, b);
    EXPECT_TRUE(sound->BGaudio->loop);
    EXPECT_TRUE(sound->BGaudio->isPlaying());

    // The loop flag is still true from the call with b, so this call has to clear it and not
    // merely leave it alone.
    sound->PlayBacksoundOnce(a);
    EXPECT_EQ(sound->BGaudio->clip, a);
    EXPECT_FALSE(sound->BGaudio->loop);
    EXPECT_TRUE(sound->BGaudio->isPlaying());

    sound->StopBackground();
    EXPECT_FALSE(sound->BGaudio->isPlaying());
    EXPECT_EQ(sound->BGaudio->clip, nullptr);
}

// One-shot effects share the background source, whose own volume also applies to them. The scale
// passed is therefore effectVolume divided by that volume: at 0.5 it is 0.8 / 0.5 = 1.6, and 0.5 *
// 1.6 gives back 0.8.
TEST_F(SoundManagerTest, EffectsPlayOverTheMusicAtTheEffectVolume) {
    auto music = Clip("music");
    sound->PlayBacksound(music);
    sound->effectVolume = 0.8f;
    struct Case {
        float backgroundVolume;
        float scale;
    };
    const std::vector<Case> cases = {
        {1, 0.8f},
        {0.5f, 1.6f},
        {0, 0.8f},                                         // no finite scale: the effect's own volume
        {std::numeric_limits<float>::denorm_min(), 0.8f},  // 0.8 / that is infinite
    };
    // The smallest positive float is about 1.4e-45, so 0.8 divided by it is about 5.7e44, past the
    // float limit of about 3.4e38. Testing the volume for zero alone would not catch this; the
    // quotient itself has to be finite.
    for (const auto& c : cases) {
        sound->BGaudio->volume = c.backgroundVolume;
        sound->PlaySoundEffect(Clip("hit"));
        const auto& last = sound->BGaudio->history().back();
        EXPECT_EQ(last.kind, AudioEventKind::PlayOneShot);
        EXPECT_FLOAT_EQ(last.volumeScale, c.scale) << c.backgroundVolume;
        EXPECT_TRUE(std::isfinite(last.volumeScale));
    }
    // After four effects the music is still the source's clip and still playing, since a one-shot
    // does not take the clip's place.
    EXPECT_TRUE(sound->BGaudio->isPlaying());
    EXPECT_EQ(sound->BGaudio->clip, music);

    // A null effect must leave no event at all, which the unchanged history size shows.
    auto before = sound->BGaudio->history().size();
    sound->PlaySoundEffect(nullptr);
    EXPECT_EQ(sound->BGaudio->history().size(), before);
}

// The weak pointer watches the first voice clip without keeping it alive, so its expiry proves
// that nothing holds the clip after the second voice replaces it.
TEST_F(SoundManagerTest, VoiceMakesAMonoClipAndReleasesTheOneItReplaces) {
    std::vector<float> samples = {0.1f, -0.2f, 0.3f};
    sound->PlayVoice(samples);
    std::weak_ptr<AudioClip> first = sound->VoiceAudio->clip;
    ASSERT_FALSE(first.expired());
    auto clip = first.lock();
    EXPECT_EQ(clip->name(), "Voice");
    EXPECT_EQ(clip->samples(), 3);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_FALSE(clip->stream());
    EXPECT_EQ(clip->data(), samples);
    EXPECT_TRUE(sound->VoiceAudio->isPlaying());
    // This strong reference has to go before the next voice is played, or the clip would survive
    // through the test itself and the expiry check below would fail.
    clip.reset();

    sound->PlayVoice(std::vector<float>{0.5f});
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(sound->VoiceAudio->clip->samples(), 1);

    sound->PlayVoice({});  // no samples: the voice playing stays
    EXPECT_EQ(sound->VoiceAudio->clip->samples(), 1);
}

TEST_F(SoundManagerTest, ScriptsPlayThroughTheWrappers) {
    // Local to the test body, so the Lua state is gone before TearDown resets the player.
    binding::LuaState lua;
    frame::RegisterSoundManagerWrappers(lua.L());
    lua.SetGlobal("sound", sound);
    lua.SetGlobal("music", Clip("music"));
    // The asserts run inside the chunk, so a wrong value surfaces as a Lua error. The sample and
    // volume values 0.25, -0.5 and 0.5 are exact in binary, which allows plain equality both here
    // and in the comparison of the clip's data afterwards.
    lua.DoString(
        "sound:PlayBacksound(music)\n"
        "assert(sound.BGaudio.isPlaying and sound.BGaudio.loop and sound.BGaudio.clip == music)\n"
        "sound.effectVolume = 0.5; assert(sound.effectVolume == 0.5)\n"
        "sound:PlaySoundEffect(nil)\n"
        "sound:PlayVoice({0.25, -0.5})\n"
        "local voice = sound.VoiceAudio.clip\n"
        "assert(voice.name == 'Voice' and voice.samples == 2 and voice.channels == 1 and voice.frequency == "
        "8000)\n"
        "assert(sound.BattleAudio ~= nil and not sound.BattleAudio.isPlaying)\n"
        "sound:StopBackground(); assert(sound.BGaudio.clip == nil)\n",
        "sound");
    EXPECT_EQ(sound->VoiceAudio->clip->data(), (std::vector<float>{0.25f, -0.5f}));
    // A string where the table of samples belongs must raise an error and not be taken as an empty
    // voice.
    EXPECT_THROW(lua.DoString("sound:PlayVoice('loud')", "bad"), binding::LuaError);

    // The messages for wrong arguments, as the scripts have always seen them (setters run from the
    // class's __newindex, so theirs carry no line).
    const std::pair<const char*, const char*> cases[] = {
        {"sound:PlayBacksound(5)",
         "s:1: bad argument #1 to 'PlayBacksound' (AudioClip expected, got number)"},
        {"sound.StopBackground(music)",
         "s:1: bad argument #1 to 'StopBackground' (LuaFramework.SoundManager expected, got AudioClip)"},
        {"sound.effectVolume = 'x'", "bad argument #2 to '?' (number expected, got string)"},
        {"sound.BGaudio.loop = 1", "bad argument #2 to '?' (boolean expected, got number)"},
        {"sound.BGaudio = 1", "s:1: LuaFramework.SoundManager has no writable member 'BGaudio'"},
        {"music.samples = 1", "s:1: AudioClip has no writable member 'samples'"},
    };
    // In the setter rows the object is argument #1 and the assigned value #2. The dotted
    // StopBackground(music) passes the clip as the object, so the message names AudioClip as what
    // it got.
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(call);
        lua.DoString(
            std::string("local ok, e = pcall(function() ") + call + " end) message = ok and 'none' or e",
            "=s");
        EXPECT_EQ(lua.GetGlobal<std::string>("message").value_or("?"), message);
    }
}

TEST_F(SoundManagerTest, ScriptsPlayClipsLoadedFromABundle) {
    res::testing::TestFolder folder;
    res::testing::AppFolders app(folder);
    using enginetest::AudioFormat;
    // Theme has 2205 samples per channel at 22050 Hz, a tenth of a second, and the script expects
    // 2205 and not 4410 for the two channels. Vorbis is lossy, so the test checks the clip's shape
    // and not its sample values.
    const auto theme = enginetest::EncodeAudio(AudioFormat::OggVorbis, 2, 22050, enginetest::Tone(2205, 2));
    const auto hit = enginetest::EncodeAudio(AudioFormat::Wav, 1, 8000, enginetest::Tone(400, 1));
    // The script loads this bundle as "audio/music.orvex3d"; the folders before that belong to the
    // loader's root and do not appear in the script.
    folder.Write("package/assets/data/audio/music.orvex3d",
                 engine::BuildBundle({{"Theme", engine::AssetType::AudioClip, theme},
                                      {"Hit", engine::AssetType::AudioClip, hit}}));
    binding::LuaState lua;
    frame::RegisterSoundManagerWrappers(lua.L());
    // Both sets of wrappers go on the same state, because the clips returned by AssetManager.Load
    // are passed straight to the sound manager's methods.
    res::RegisterResourceWrappers(lua.L());
    lua.SetGlobal("sound", sound);
    lua.DoString(R"(
        local loader = VFSLoadManager.New()
        local theme = AssetManager.Load(loader, "audio/music.orvex3d", "Theme", "AudioClip", LoadSource.Auto)
        local hit = AssetManager.Load(loader, "audio/music.orvex3d", "Hit", "AudioClip", LoadSource.Auto)
        assert(theme.name == "Theme" and theme.channels == 2 and theme.frequency == 22050 and theme.samples == 2205)
        sound:PlayBacksound(theme)
        assert(sound.BGaudio.isPlaying and sound.BGaudio.loop and sound.BGaudio.clip.name == "Theme")
        sound:PlaySoundEffect(hit)
        assert(sound.BGaudio.isPlaying and sound.BGaudio.clip.name == "Theme")
        sound:PlayBacksoundOnce(hit)
        assert(sound.BGaudio.clip.name == "Hit" and not sound.BGaudio.loop)
    )",
                 "clips");
    const auto& history = sound->BGaudio->history();
    // ASSERT ends the test here if the count is off, since the lines below index the entries. The
    // four are Play for Theme, the one-shot Hit, then Stop and the start of Hit, because
    // PlayBacksoundOnce changes to a different clip.
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].kind, AudioEventKind::Play);
    EXPECT_EQ(history[0].clipName, "Theme");
    EXPECT_EQ(history[1].kind, AudioEventKind::PlayOneShot);
    EXPECT_EQ(history[1].clipName, "Hit");
    EXPECT_EQ(history[2].kind, AudioEventKind::Stop);
    EXPECT_EQ(history[3].clipName, "Hit");
    res::BundleManager::UnloadAllAssetBundles(true);
}

}  // namespace
