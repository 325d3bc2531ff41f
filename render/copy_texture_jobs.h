// The atlas's copy jobs: one item per pixel of a padded cell, which takes the source pixel nearest to it,
// so the cell holds the source image inside a one-pixel border that repeats its edge.
//
// Both jobs also copy a whole batch of items at once (ExecuteRange, one padded row when the batch is a
// row), with the same result as running Execute for each item. They hold the pixel buffers they read and
// write, so those stay alive until the job is done with them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace render {

namespace detail {
// Item i of a cell of padded row length Ws + 2 * padding: its atlas byte offset and source pixel index.
struct CopyItem {
    std::size_t atlasPixel;
    std::size_t sourcePixel;
};
inline CopyItem ItemAt(int i, int padding, int spriteX, int spriteY, int rowLength, int ws, int hs) {
    const int paddedWidth = ws + 2 * padding;
    const int px = i % paddedWidth;
    const int py = i / paddedWidth;
    const int sx = std::clamp(px - padding, 0, ws - 1);
    const int sy = std::clamp(py - padding, 0, hs - 1);
    return {static_cast<std::size_t>(spriteX + px) +
                static_cast<std::size_t>(spriteY + py) * static_cast<std::size_t>(rowLength),
            static_cast<std::size_t>(sx) + static_cast<std::size_t>(sy) * static_cast<std::size_t>(ws)};
}
}  // namespace detail

// RGBA32 source into the RGBA32 atlas: four bytes per pixel.
struct CopyTextureRGBA {
    int PADDING = 1;
    std::shared_ptr<const std::vector<std::uint8_t>> originalSprite;  // the source's level-0 pixels
    std::shared_ptr<std::vector<std::uint8_t>> sprite;                // the atlas's level-0 pixels
    int spriteX = 0;
    int spriteY = 0;
    int spriteWidth = 0;  // the atlas's row length in pixels
    int originalTextureWidth = 0;
    int originalTextureheight = 0;

    void Execute(int i) const {
        const auto item = detail::ItemAt(i, PADDING, spriteX, spriteY, spriteWidth, originalTextureWidth,
                                         originalTextureheight);
        std::memcpy(sprite->data() + item.atlasPixel * 4, originalSprite->data() + item.sourcePixel * 4, 4);
    }

    // Items begin..end-1, a run of row pieces: the border pixels one by one, the row between them at once.
    void ExecuteRange(int begin, int end) const {
        const int paddedWidth = originalTextureWidth + 2 * PADDING;
        std::uint8_t* atlas = sprite->data();
        const std::uint8_t* source = originalSprite->data();
        for (int i = begin; i < end;) {
            const int rowStart = i - i % paddedWidth;
            const int rowEnd = std::min(end, rowStart + paddedWidth);
            const int innerBegin = std::max(i, rowStart + PADDING);
            const int innerEnd = std::min(rowEnd, rowStart + PADDING + originalTextureWidth);
            if (innerEnd <= innerBegin) {
                for (; i < rowEnd; ++i) Execute(i);
                continue;
            }
            for (; i < innerBegin; ++i) Execute(i);
            const auto first = detail::ItemAt(i, PADDING, spriteX, spriteY, spriteWidth, originalTextureWidth,
                                              originalTextureheight);
            std::memcpy(atlas + first.atlasPixel * 4, source + first.sourcePixel * 4,
                        static_cast<std::size_t>(innerEnd - innerBegin) * 4);
            i = innerEnd;
            for (; i < rowEnd; ++i) Execute(i);
        }
    }
};

// RGB24 source into the RGBA32 atlas: three bytes per pixel, alpha 255.
struct CopyTextureRGB {
    int PADDING = 1;
    std::shared_ptr<const std::vector<std::uint8_t>> originalSprite;
    std::shared_ptr<std::vector<std::uint8_t>> sprite;
    int spriteX = 0;
    int spriteY = 0;
    int originalTextureWidth = 0;
    int originalTextureheight = 0;
    int spriteWidth = 0;

    void Execute(int i) const {
        const auto item = detail::ItemAt(i, PADDING, spriteX, spriteY, spriteWidth, originalTextureWidth,
                                         originalTextureheight);
        std::uint8_t* to = sprite->data() + item.atlasPixel * 4;
        const std::uint8_t* from = originalSprite->data() + item.sourcePixel * 3;
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
        to[3] = 255;
    }

    void ExecuteRange(int begin, int end) const {
        for (int i = begin; i < end; ++i) Execute(i);
    }
};

}  // namespace render
