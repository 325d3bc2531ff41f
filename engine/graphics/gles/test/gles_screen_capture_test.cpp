// Screenshots of the GL backend: a rectangle of the replayed screen copied into a texture, bottom row
// first, and reads that do not fit refused.
#include "engine/graphics/gles/gles_screen_capture.h"

#include "engine/graphics/gles/test/gles_fixture.h"
#include "engine/graphics/gles/test/replay_scene.h"

namespace engine::gles {
namespace {

using ScreenCaptureTest = testing::GlesTest;

TEST_F(ScreenCaptureTest, ReadsARectangleOfTheReplayedScreenBottomRowFirst) {
    GlesReplayer replayer(device());
    GlesScreenCapture capture(replayer);
    // A black 8 x 6 screen with a red unit quad filling the bottom-left quarter (NDC -1..0).
    auto shader = testing::MakeShader(1, "Solid", testing::kSolidShader);
    ReplayFrame frame;
    frame.screenWidth = 8;
    frame.screenHeight = 6;
    frame.commands = {replay::SetTarget{TargetRef::Screen()}, replay::Clear{true, true, true, {0, 0, 0, 1}},
                      replay::SetViewProjection{glm::mat4(1), glm::mat4(1)},
                      testing::DrawOf(testing::UnitQuad(), shader, {1, 0, 0, 1}, {testing::At(-1, -1, 0)})};
    ASSERT_TRUE(replayer.Replay(frame).errors.empty());

    // Columns 2..5 of rows 1..3 from the bottom: the quad covers columns 0..3 and rows 0..2.
    Texture2D rgb(4, 3, TextureFormat::RGB24);
    capture.ReadPixels(2, 1, 4, 3, rgb);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            const bool red = x + 2 < 4 && y + 1 < 3;
            EXPECT_EQ(rgb.GetPixel(x, y), (red ? Color{1, 0, 0, 1} : Color{0, 0, 0, 1}));
        }
    Texture2D grey(8, 6, TextureFormat::R8);
    capture.ReadPixels(0, 0, 8, 6, grey);
    EXPECT_EQ(grey.GetRawTextureData()[0], 255);  // bottom left: red's first channel
    EXPECT_EQ(grey.GetRawTextureData()[static_cast<size_t>(5 * 8 + 7)], 0);  // top right

    // Outside the screen, empty, or larger than the destination (5 x 4 into the 4 x 3 texture).
    struct Case {
        int x, y, w, h;
    } refused[] = {{-1, 0, 2, 2}, {0, 0, 9, 1}, {7, 5, 2, 1}, {0, 0, 0, 1}, {0, 0, 5, 4}};
    for (const Case& c : refused) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        EXPECT_THROW(capture.ReadPixels(c.x, c.y, c.w, c.h, rgb), ScreenCaptureError);
    }
}

}  // namespace
}  // namespace engine::gles
