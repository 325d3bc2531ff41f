// RGBA pixels in memory (8 bits a channel, the top row first), read back from GL framebuffers and
// written to or read from PNG files through the engine's PNG codec.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::gles {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, top row first

    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Turns the rows over: top row first becomes bottom row first, and back.
void FlipRows(RgbaImage& image);

// The colour attachment of a framebuffer (0: the context's own) as RGBA, the top row (GL's highest)
// first; with firstRowOnTop, a framebuffer that holds its image top row first, the rows stay in GL's
// order (the lowest first). Channels the format lacks read as 0, alpha as 255.
RgbaImage ReadFramebuffer(unsigned framebuffer, int width, int height, bool firstRowOnTop = false);

// Writes the image as an 8-bit RGBA PNG; throws GlesError naming the file on failure.
void WritePng(const std::string& path, const RgbaImage& image);
// Reads a PNG of any colour type as RGBA; throws GlesError naming the file on failure.
RgbaImage ReadPng(const std::string& path);

}  // namespace engine::gles
