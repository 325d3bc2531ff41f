// ScreenCapture: the frame drawn so far, read back from the screen as 24-bit RGB, which is what a
// screenshot reads at the end of a frame; and PNG encoding and decoding of such images.
//
// Rows are stored bottom first, as the graphics device reads them: pixel (x, y) lies at byte
// (x + y * width) * 3. The headless layer draws no screen, so its default has no frame and raises
// ScreenCaptureError; a graphics backend (or a test) installs one that reads its pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace engine {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3 bytes, bottom row first
};

class ScreenCaptureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    // The screen's pixels in the rectangle (origin at the bottom left).
    virtual RgbImage ReadPixels(int x, int y, int width, int height) = 0;

    static std::shared_ptr<ScreenCapture> Get();
    // Null puts the default (no frame) back.
    static void Set(std::shared_ptr<ScreenCapture> capture);
};

// PNG bytes of the image (8-bit RGB, top row first as PNG stores it). Throws ScreenCaptureError when
// the image's size and pixels disagree or encoding fails.
std::vector<std::uint8_t> EncodeRgbToPng(const RgbImage& image);
// The image of PNG bytes, converted to 8-bit RGB; throws ScreenCaptureError for bytes that are no PNG.
RgbImage DecodePngToRgb(const std::vector<std::uint8_t>& png);

}  // namespace engine
