#include "engine/graphics/gles/rgba_image.h"

#include <GLES3/gl3.h>
#include <png.h>

#include <cstring>

#include "engine/graphics/gles/gles_device.h"

namespace engine::gles {

namespace {
constexpr png_uint_32 kMaxPngSide = 16384;
}

RgbaImage ReadFramebuffer(unsigned framebuffer, int width, int height) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    CheckGl("reading pixels back");
    // GL hands the bottom row first.
    size_t row = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = image.pixels.data() + row * y;
        std::uint8_t* b = image.pixels.data() + row * (height - 1 - y);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return image;
}

void WritePng(const std::string& path, const RgbaImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr))
        throw GlesError("cannot write the PNG " + path + ": " + png.message);
}

RgbaImage ReadPng(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw GlesError("cannot read the PNG " + path + ": " + png.message);
    if (png.width > kMaxPngSide || png.height > kMaxPngSide) {
        png_image_free(&png);
        throw GlesError("the PNG " + path + " is larger than " + std::to_string(kMaxPngSide) +
                        " pixels a side");
    }
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image{static_cast<int>(png.width), static_cast<int>(png.height), {}};
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        throw GlesError("cannot read the PNG " + path + ": " + message);
    }
    return image;
}

}  // namespace engine::gles
