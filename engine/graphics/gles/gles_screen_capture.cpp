/*
 * Copies a rectangle of the replayer's screen, with y counted from the bottom, into the lower-left
 * corner of a texture's CPU pixels. The whole screen is read back first, however small the
 * rectangle.
 */
#include "engine/graphics/gles/gles_screen_capture.h"

#include "engine/graphics/gles/gles_device.h"
#include "engine/graphics/gles/rgba_image.h"

namespace engine::gles {

void GlesScreenCapture::ReadPixels(int x, int y, int width, int height, Texture2D& destination) {
    RgbaImage screen;
    try {
        screen = replayer_.ReadBack(TargetRef::Screen());
    } catch (const GlesError& e) {
        throw ScreenCaptureError(std::string("cannot read the screen back: ") + e.what());
    }
    // Comes after the read-back because it needs the real screen size; the loop below has no
    // bounds checks.
    CheckCaptureRect(x, y, width, height, screen.width, screen.height, destination);
    auto& raw = destination.GetRawTextureData();
    const int channels = BytesPerPixel(destination.format());
    const bool direct =
        destination.format() == TextureFormat::RGB24 || destination.format() == TextureFormat::RGBA32;
    // On a 720-high screen with y = 10, row 0 reads image row 709.
    for (int row = 0; row < height; ++row) {
        // The read-back image is top row first; textures keep the bottom row first.
        const int screenRow = screen.height - 1 - (y + row);
        for (int col = 0; col < width; ++col) {
            const std::uint8_t* p = screen.at(x + col, screenRow);
            if (direct) {
                // Rows step by the texture's width, not the rectangle's; RGB24 drops alpha.
                std::uint8_t* out =
                    raw.data() + (static_cast<std::size_t>(row) * destination.width() + col) * channels;
                for (int c = 0; c < channels; ++c) out[c] = p[c];
            } else {
                destination.SetPixel(col, row,
                                     Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f});
            }
        }
    }
}

}  // namespace engine::gles
