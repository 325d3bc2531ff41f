#include "engine/screen_capture.h"

#include <png.h>

#include <cstring>
#include <string>

#include "engine/service_slot.h"

namespace engine {
namespace {

class NoScreen : public ScreenCapture {
  public:
    RgbImage ReadPixels(int, int, int, int) override {
        throw ScreenCaptureError("no frame to read: the headless engine draws no screen");
    }
};

ServiceSlot<ScreenCapture>& Slot() {
    static ServiceSlot<ScreenCapture> slot(
        [] { return std::shared_ptr<ScreenCapture>(std::make_shared<NoScreen>()); });
    return slot;
}

// libpng's simplified interface, freed on every way out.
struct PngImage {
    png_image image;
    PngImage() {
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

// Rows are bottom first here and top first in a PNG: a negative stride walks them in PNG order.
constexpr png_int_32 BottomFirstStride(int width) {
    return -static_cast<png_int_32>(width) * 3;
}

}  // namespace

std::shared_ptr<ScreenCapture> ScreenCapture::Get() {
    return Slot().Get();
}
void ScreenCapture::Set(std::shared_ptr<ScreenCapture> capture) {
    Slot().Set(std::move(capture));
}

std::vector<std::uint8_t> EncodeRgbToPng(const RgbImage& image) {
    if (image.width < 1 || image.height < 1 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        throw ScreenCaptureError("image size does not match its pixels");
    PngImage png;
    png.image.width = static_cast<png_uint_32>(image.width);
    png.image.height = static_cast<png_uint_32>(image.height);
    png.image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    const png_int_32 stride = BottomFirstStride(image.width);
    if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, image.pixels.data(), stride, nullptr))
        throw ScreenCaptureError(std::string("PNG encoding failed: ") + png.image.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, image.pixels.data(), stride, nullptr))
        throw ScreenCaptureError(std::string("PNG encoding failed: ") + png.image.message);
    out.resize(size);
    return out;
}

RgbImage DecodePngToRgb(const std::vector<std::uint8_t>& bytes) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        throw ScreenCaptureError(std::string("not a PNG: ") + png.image.message);
    if (png.image.width > 16384 || png.image.height > 16384)
        throw ScreenCaptureError("PNG larger than 16384 pixels a side");
    png.image.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.width = static_cast<int>(png.image.width);
    out.height = static_cast<int>(png.image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(png.image));
    if (!png_image_finish_read(&png.image, nullptr, out.pixels.data(), BottomFirstStride(out.width), nullptr))
        throw ScreenCaptureError(std::string("PNG decoding failed: ") + png.image.message);
    return out;
}

}  // namespace engine
