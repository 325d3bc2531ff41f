// The demo's render scene from the packed demo package: one frame's record against its golden text.
// VANDREL_UPDATE_GOLDEN=1 rewrites the golden file instead of comparing.
#include "app/test/demo_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/clock.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/graphics/shader.h"
#include "engine/log.h"
#include "engine/player.h"
#include "engine/render_hooks.h"
#include "engine/screen.h"
#include "resources/test/file_text.h"

namespace {

TEST(DemoScene, OneFrameRecordsTheGoldenStream) {
    engine::RenderHooks::Reset();
    engine::RenderPipeline::Reset();
    engine::Shader::ResetGlobals();
    engine::Screen::SetResolution(1280, 720);
    std::vector<std::string> errors;
    engine::Logger::AddCallback([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error || t == engine::LogType::Warning) errors.push_back(m);
    });
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Player player(clock);
    const auto bundle = apptest::LoadDemoScene();
    ASSERT_TRUE(bundle) << (errors.empty() ? "" : errors.front());
    clock->Advance(0.02);
    player.Step();
    EXPECT_TRUE(errors.empty()) << errors.front();
    const std::string text = engine::RenderPipeline::lastFrame().ToText();
    const std::string golden = APP_TEST_GOLDEN_DIR "/demo_frame.txt";
    if (std::getenv("VANDREL_UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << text;
        GTEST_SKIP() << "wrote " << golden;
    }
    EXPECT_EQ(text, res::testing::ReadText(golden));
    // The stream is a real one: the camera, the opaque boxes and ground, then the glass.
    EXPECT_NE(text.find("draw renderer=\"Ground\" mesh=GroundMesh"), std::string::npos);
    EXPECT_NE(text.find("draw renderer=\"Glass Box\" mesh=CubeMesh"), std::string::npos);
    // The custom passes of the renderer data run before the opaque objects: the light map draws the
    // light objects, the masks publish their matrices.
    EXPECT_NE(text.find("draw renderer=\"Lamp A\" mesh=LampMesh"), std::string::npos);
    EXPECT_NE(text.find("global MaskMatrixVP="), std::string::npos);
    EXPECT_NE(text.find("global SencondMaskMatrixVP="), std::string::npos);
    engine::Logger::Reset();
    engine::RenderPipeline::Reset();
    engine::Screen::Reset();
}

}  // namespace
