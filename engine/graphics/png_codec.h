// PNG encoding and decoding: the one unit that calls libpng, for textures, screenshots and the image
// files of the GL backend.
//
// Pixels are 8 bits a channel in one of the formats R8 (grey), RGB24 or RGBA32, rows either bottom
// first (as a Texture2D keeps them) or top first (as a PNG stores them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/texture.h"

namespace engine {

// The largest image a PNG may decode to, in pixels (checked before anything is allocated).
inline constexpr std::int64_t kMaxPngPixels = std::int64_t{64} << 20;

enum class PngRows { BottomFirst, TopFirst };

struct PngPixels {
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA32;
    std::vector<std::uint8_t> pixels;
};

// Encodes width * height pixels of R8, RGB24 or RGBA32; throws std::invalid_argument for another
// format or a size of 0, std::runtime_error when libpng fails.
std::vector<std::uint8_t> EncodePngPixels(int width, int height, TextureFormat format,
                                          const std::uint8_t* pixels, PngRows rows);
// Decodes a PNG into the format asked for (R8, RGB24 or RGBA32), or without one into R8, RGB24 or
// RGBA32 as the file's own colour type and alpha say. Throws std::runtime_error with the reason for
// anything that is not a whole, well-formed PNG within the size limits, or whose pixels would take
// more than maxPixelBytes.
PngPixels DecodePngPixels(const std::uint8_t* data, std::size_t size, std::optional<TextureFormat> format,
                          PngRows rows, std::int64_t maxPixelBytes = INT64_MAX);

// Decodes a PNG into a texture (its format as DecodePngPixels chooses it, uploaded once).
std::shared_ptr<Texture2D> DecodePng(const std::uint8_t* data, std::size_t size, std::string name,
                                     std::int64_t maxPixelBytes = INT64_MAX);
// Encodes the pixels of a readable texture (any format; Alpha8 as grey with alpha) as PNG.
std::vector<std::uint8_t> EncodePng(const Texture2D& texture);

}  // namespace engine
