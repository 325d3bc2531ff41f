/*
 * Tests audio clips and the playback state of a source, without playing any sound. Clips are
 * either created directly or decoded from a bundle, whose sound file EncodeAudio makes in memory.
 * The count of live clips is shared by the whole process, so the source test compares it with the
 * value it started from.
 */
#include "engine/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "engine/log.h"
#include "engine/test/audio_files.h"

namespace {

using namespace engine;

TEST(AudioClipTest, DataIsCopiedOnlyWhenItFits) {
    auto clip = AudioClip::Create("c", 4, 2, 8000, false);  // 8 floats
    // The offset counts frames, not floats: 2 frames of 2 channels put the first value at index 4,
    // and the four values just reach the end.
    EXPECT_TRUE(clip->SetData(std::vector<float>{1, 2, 3, 4}, 2));
    EXPECT_EQ(clip->data(), (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 4}));
    // Three frames in is index 6, where two floats are left for three values. The refused write
    // copies nothing at all, as index 6 still holding 3 shows below.
    EXPECT_FALSE(clip->SetData(std::vector<float>{9, 9, 9}, 3));
    EXPECT_FALSE(clip->SetData(std::vector<float>{9}, -1));
    EXPECT_FALSE(clip->SetData(std::vector<float>{9}, 5));
    EXPECT_EQ(clip->data()[6], 3);
    EXPECT_FLOAT_EQ(clip->length(), 4.0f / 8000);
    EXPECT_THROW(AudioClip::Create("bad", 0, 1, 8000, false), std::invalid_argument);
}

TEST(AudioSourceTest, KeepsPlaybackStateAndAHistoryThatHoldsNoClip) {
    int before = AudioClip::LiveCount();
    {
        AudioSourceState source;
        source.Play();  // no clip: nothing
        EXPECT_FALSE(source.isPlaying());
        source.clip = AudioClip::Create("music", 10, 1, 100, false);
        source.loop = true;
        source.Play();
        EXPECT_TRUE(source.isPlaying());
        source.PlayOneShot(AudioClip::Create("hit", 10, 1, 100, false), 0.5f);
        EXPECT_TRUE(source.isPlaying());
        // The extra clip is the music the source holds. The one-shot's clip was a temporary and is
        // already gone, and the history keeps only its name.
        EXPECT_EQ(AudioClip::LiveCount(), before + 1);  // the one-shot is not kept
        source.Stop();
        EXPECT_FALSE(source.isPlaying());
        // Play, the one-shot and Stop. The first Play, made without a clip, left no entry.
        ASSERT_EQ(source.history().size(), 3u);
        EXPECT_EQ(source.history()[0].kind, AudioEventKind::Play);
        EXPECT_TRUE(source.history()[0].loop);
        EXPECT_EQ(source.history()[1].clipName, "hit");
        EXPECT_EQ(source.history()[1].volumeScale, 0.5f);
        EXPECT_EQ(source.history()[2].kind, AudioEventKind::Stop);
        // Twice as many plays as the history holds, to show that it stops growing at its limit.
        for (std::size_t i = 0; i < 2 * AudioSourceState::kHistory; ++i) source.Play();
        EXPECT_EQ(source.history().size(), AudioSourceState::kHistory);
    }
    EXPECT_EQ(AudioClip::LiveCount(), before);
}

TEST(AudioClipTest, BundlesCarryClipsDecodedFromWavOggVorbisAndFlac) {
    using enginetest::AudioFormat;
    const std::vector<float> tone = enginetest::Tone(4000, 2);
    struct Case {
        const char* what;
        AudioFormat format;
        float tolerance;  // lossy formats come back close, not equal
    };
    // The tolerances follow the encodings: floats in the WAV return exactly, 16-bit FLAC is off by
    // rounding, and Vorbis by its lossy coding.
    for (const Case& c :
         {Case{"wav", AudioFormat::Wav, 0.0f}, Case{"ogg vorbis", AudioFormat::OggVorbis, 0.05f},
          Case{"flac", AudioFormat::Flac, 0.001f}}) {
        SCOPED_TRACE(c.what);
        const auto bytes = enginetest::EncodeAudio(c.format, 2, 22050, tone);
        const auto bundle = BuildBundle({{"Theme", AssetType::AudioClip, bytes}});
        auto opened = AssetBundle::LoadFromMemory(bundle.data(), bundle.size(), "music.orvex3d");
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->LoadAsset("Theme", AssetType::TextAsset), nullptr);
        auto clip = std::dynamic_pointer_cast<AudioClip>(opened->LoadAsset("Theme", AssetType::AudioClip));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), "Theme");
        EXPECT_EQ(clip->channels(), 2);
        EXPECT_EQ(clip->frequency(), 22050);
        // Samples are counted per channel: 4000 here, while the data holds 8000 floats for the two
        // channels.
        EXPECT_EQ(clip->samples(), 4000);
        EXPECT_FALSE(clip->stream());
        ASSERT_EQ(clip->data().size(), tone.size());
        float worst = 0;
        for (std::size_t i = 0; i < tone.size(); ++i)
            worst = std::max(worst, std::abs(clip->data()[i] - tone[i]));
        EXPECT_LE(worst, c.tolerance);
        opened->Unload(true);
        // The test's pointer keeps the object in memory, so the clip can still be asked whether
        // the unload destroyed it.
        EXPECT_TRUE(clip->destroyed());
    }
}

TEST(AudioClipTest, BadOrOversizedSoundFilesKeepTheBundleClosed) {
    Logger::Reset();
    const auto wav =
        enginetest::EncodeAudio(enginetest::AudioFormat::Wav, 1, 8000, enginetest::Tone(1000, 1));
    auto junk = BuildBundle({{"Theme", AssetType::AudioClip, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}}});
    EXPECT_EQ(AssetBundle::LoadFromMemory(junk.data(), junk.size(), "junk"), nullptr);
    auto headerOnly = wav;
    headerOnly.resize(44);  // a WAV header without a single sample
    auto emptyBundle = BuildBundle({{"Theme", AssetType::AudioClip, headerOnly}});
    EXPECT_EQ(AssetBundle::LoadFromMemory(emptyBundle.data(), emptyBundle.size(), "empty"), nullptr);
    // The decoded samples count against the bundle's cap before they are allocated.
    auto& limits = AssetBundle::limits();
    const auto saved = limits;
    // The sound file itself fits and leaves at most 1000 bytes, but its 1000 mono samples take 4
    // bytes each once decoded to float.
    limits.maxInflatedBytes = static_cast<std::int64_t>(wav.size()) + 1000;  // 4000 sample bytes do not fit
    auto big = BuildBundle({{"Theme", AssetType::AudioClip, wav}});
    EXPECT_EQ(AssetBundle::LoadFromMemory(big.data(), big.size(), "big"), nullptr);
    limits = saved;
    // The same bytes open once the old limits are back, so the cap alone caused the refusal above.
    EXPECT_TRUE(AssetBundle::LoadFromMemory(big.data(), big.size(), "big"));
    Logger::Reset();
}

}  // namespace
