/*
 * Carries RGBA pixels from a GL framebuffer into memory and between memory and PNG files. The
 * readback turns GL's bottom-first rows over unless the caller says the framebuffer holds its
 * image the other way, and both PNG functions ask the codec for top-first rows. Failures of a file
 * or of the codec are rethrown as GlesError with the path in the message.
 */
#include "engine/graphics/gles/rgba_image.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/graphics/gles/gles_device.h"
#include "engine/graphics/png_codec.h"

namespace engine::gles {

void FlipRows(RgbaImage& image) {
    const auto row = static_cast<std::ptrdiff_t>(image.width) * 4;
    auto pixels = image.pixels.begin();
    // Half the height is enough, as a step swaps two rows: of 5 rows, 0 goes with 4 and 1 with 3,
    // and row 2 stays.
    for (int y = 0; y < image.height / 2; ++y)
        std::swap_ranges(pixels + row * y, pixels + row * (y + 1), pixels + row * (image.height - 1 - y));
}

RgbaImage ReadFramebuffer(unsigned framebuffer, int width, int height, bool firstRowOnTop) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // The vector has no room for padding; an alignment of 8 would pad the rows of an odd width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    CheckGl("reading pixels back");
    // GL hands the lowest row first.
    if (!firstRowOnTop) FlipRows(image);
    return image;
}

void WritePng(const std::string& path, const RgbaImage& image) {
    try {
        const std::vector<std::uint8_t> bytes = EncodePngPixels(
            image.width, image.height, TextureFormat::RGBA32, image.pixels.data(), PngRows::TopFirst);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffered bytes, so a write that fails late, as on a full disk, is
        // seen by the check below.
        out.close();
        if (!out) throw std::runtime_error("cannot write the file");
    } catch (const std::exception& e) {
        throw GlesError("cannot write the PNG " + path + ": " + e.what());
    }
}

RgbaImage ReadPng(const std::string& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open the file");
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        PngPixels png = DecodePngPixels(bytes.data(), bytes.size(), TextureFormat::RGBA32, PngRows::TopFirst);
        return RgbaImage{png.width, png.height, std::move(png.pixels)};
    } catch (const std::exception& e) {
        throw GlesError("cannot read the PNG " + path + ": " + e.what());
    }
}

}  // namespace engine::gles
