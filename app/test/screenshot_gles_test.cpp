// A screenshot of the demo scene as the GL backend draws it: the routine's PNG holds the pixels the
// replay put on the screen.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "app/gles_frames.h"
#include "app/test/demo_scene.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/graphics/png_codec.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/graphics/shader.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/render_hooks.h"
#include "engine/screen.h"
#include "platform/signin/facebook_manager.h"

namespace {

TEST(ScreenShotGles, RoutineEncodesTheReplayedScreen) {
    // These settings are reached through static calls and outlast a single test, so they are put
    // back to a known state before anything is drawn.
    engine::RenderHooks::Reset();
    engine::RenderPipeline::Reset();
    engine::Shader::ResetGlobals();
    engine::Screen::SetResolution(96, 54);
    std::vector<std::string> errors;
    engine::Logger::AddCallback([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error || t == engine::LogType::Exception) errors.push_back(m);
    });
    // Declared ahead of the inner block, so the presenter is destroyed after the frames object
    // that is given it. FAIL() returns from the test, so the dereference below cannot meet a null
    // pointer.
    std::unique_ptr<engine::gles::GlesPresenter> presenter;
    try {
        presenter = std::make_unique<engine::gles::GlesPresenter>(engine::gles::GlesPresenter::Options{});
    } catch (const engine::gles::GlesError& e) {
        FAIL() << e.what();
    }
    {
        auto clock = std::make_shared<engine::ManualClock>();
        engine::Player player(clock);
        app::GlesFrames frames(*presenter);
        const auto bundle = apptest::LoadDemoScene();
        ASSERT_TRUE(bundle);
        auto* host = engine::GameObject::Create("host")->AddComponent<engine::Component>();
        auto png = std::make_shared<std::vector<std::uint8_t>>();
        // The test and the coroutine share the byte vector: the first Step must fill it, while the
        // routine need only be done after the second.
        auto routine = host->StartCoroutine(platform::FacebookManager::ScreenShot(png));
        clock->Advance(0.02);
        player.Step();
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_FALSE(png->empty());

        // Read before the next Step, so both images come from the same frame.
        const engine::gles::RgbaImage drawn =
            presenter->replayer().ReadBack(engine::gles::TargetRef::Screen());
        const engine::PngPixels shot =
            engine::DecodePngPixels(png->data(), png->size(), std::nullopt, engine::PngRows::TopFirst);
        // The loop below indexes both images as 96 by 54, and the shot at three bytes a pixel, so
        // format and sizes are asserted first.
        ASSERT_EQ(shot.format, engine::TextureFormat::RGB24);
        ASSERT_EQ(shot.width, 96);
        ASSERT_EQ(shot.height, 54);
        ASSERT_EQ(drawn.width, 96);
        ASSERT_EQ(drawn.height, 54);
        std::set<std::uint32_t> colours;
        int differing = 0;
        for (int y = 0; y < 54; ++y)
            for (int x = 0; x < 96; ++x) {
                const std::uint8_t* d = drawn.at(x, y);
                // Rows follow each other without padding: pixel (2, 1) starts at byte (1 * 96 + 2)
                // * 3 = 294.
                const std::uint8_t* s = &shot.pixels[(static_cast<std::size_t>(y) * 96 + x) * 3];
                if (d[0] != s[0] || d[1] != s[1] || d[2] != s[2]) ++differing;
                // Packs red, green and blue into one number, leaving alpha out: (1, 2, 3) becomes
                // 1 + 512 + 196608 = 197121.
                colours.insert(d[0] | d[1] << 8 | d[2] << 16);
            }
        EXPECT_EQ(differing, 0);
        // The scene is drawn, not just cleared: ground, boxes and background give many colours.
        EXPECT_GT(colours.size(), 8u);
        clock->Advance(0.02);
        player.Step();
        EXPECT_TRUE(routine.IsDone());
    }
    engine::Logger::Reset();
    engine::RenderHooks::Reset();
    engine::RenderPipeline::Reset();
    engine::Screen::Reset();
}

}  // namespace
