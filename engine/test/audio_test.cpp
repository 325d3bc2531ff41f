#include "engine/audio.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace engine;

TEST(AudioClipTest, DataIsCopiedOnlyWhenItFits) {
    auto clip = AudioClip::Create("c", 4, 2, 8000, false);  // 8 floats
    EXPECT_TRUE(clip->SetData(std::vector<float>{1, 2, 3, 4}, 2));
    EXPECT_EQ(clip->data(), (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 4}));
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
        EXPECT_EQ(AudioClip::LiveCount(), before + 1);  // the one-shot is not kept
        source.Stop();
        EXPECT_FALSE(source.isPlaying());
        ASSERT_EQ(source.history().size(), 3u);
        EXPECT_EQ(source.history()[0].kind, AudioEventKind::Play);
        EXPECT_TRUE(source.history()[0].loop);
        EXPECT_EQ(source.history()[1].clipName, "hit");
        EXPECT_EQ(source.history()[1].volumeScale, 0.5f);
        EXPECT_EQ(source.history()[2].kind, AudioEventKind::Stop);
        for (std::size_t i = 0; i < 2 * AudioSourceState::kHistory; ++i) source.Play();
        EXPECT_EQ(source.history().size(), AudioSourceState::kHistory);
    }
    EXPECT_EQ(AudioClip::LiveCount(), before);
}

}  // namespace
