// The sprite atlas in a running player: the manager on the "GameManager" object, source sprites of a
// given size and format whose pixels say where they came from, and checks of an atlas cell's pixels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/graphics/sprite.h"
#include "engine/test/engine_fixture.h"
#include "render/virtual_texture_manager.h"

namespace render::testing {

using engine::Rect;
using engine::Sprite;
using engine::Texture2D;
using engine::TextureFormat;
using SpritePtr = std::shared_ptr<Sprite>;

// A source pixel's bytes: its position and a seed, so a misplaced or shifted copy shows.
inline std::uint8_t SourceByte(int seed, int x, int y, int channel) {
    return static_cast<std::uint8_t>(seed * 31 + x * 7 + y * 13 + channel * 61 + 1);
}

inline std::shared_ptr<Texture2D> SourceTexture(int w, int h, TextureFormat format = TextureFormat::RGBA32,
                                                int seed = 0) {
    const int bpp = engine::BytesPerPixel(format);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * bpp));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < bpp; ++c)
                pixels[static_cast<std::size_t>((x + y * w) * bpp + c)] = SourceByte(seed, x, y, c);
    return std::make_shared<Texture2D>(w, h, format, std::move(pixels), "Source" + std::to_string(seed));
}

// A sprite covering its whole texture, pivot at its centre.
inline SpritePtr SourceSprite(int w, int h, TextureFormat format = TextureFormat::RGBA32, int seed = 0) {
    auto texture = SourceTexture(w, h, format, seed);
    return Sprite::Create(texture, Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {0.5f, 0.5f},
                          100, 0, engine::SpriteMeshType::Tight, {1, 2, 3, 4});
}

// Whether the atlas cell of an atlas sprite holds the source image inside a border repeating its edge
// (RGB24 sources with alpha 255). The first mismatch is described in `why`.
inline bool CellHoldsSource(const Sprite& atlasSprite, const Texture2D& source, std::string* why = nullptr) {
    const auto& atlas = *atlasSprite.texture();
    const auto& pixels = atlas.GetRawTextureData();
    const auto& from = source.GetRawTextureData();
    const int bpp = engine::BytesPerPixel(source.format());
    const int ws = source.width(), hs = source.height();
    const int cx = static_cast<int>(atlasSprite.rect().x) - 1,
              cy = static_cast<int>(atlasSprite.rect().y) - 1;
    for (int py = 0; py < hs + 2; ++py)
        for (int px = 0; px < ws + 2; ++px) {
            const int sx = std::clamp(px - 1, 0, ws - 1), sy = std::clamp(py - 1, 0, hs - 1);
            const std::uint8_t* a =
                &pixels[static_cast<std::size_t>(((cx + px) + (cy + py) * atlas.width()) * 4)];
            const std::uint8_t* s = &from[static_cast<std::size_t>((sx + sy * ws) * bpp)];
            for (int c = 0; c < 4; ++c) {
                const std::uint8_t want = c < bpp ? s[c] : 255;
                if (a[c] != want) {
                    if (why)
                        *why = "cell pixel (" + std::to_string(px) + ", " + std::to_string(py) +
                               ") channel " + std::to_string(c) + " is " + std::to_string(a[c]) + ", not " +
                               std::to_string(want);
                    return false;
                }
            }
        }
    return true;
}

class AtlasTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        host = engine::GameObject::Create("GameManager");
        manager = host->AddComponent<VirtualTextureManager>();
    }
    void TearDown() override {
        // The manager's end leaves no atlas behind for the next test.
        if (manager) player->DestroyNow(manager.get());
        EngineTest::TearDown();
    }

    engine::GameObject* host = nullptr;
    engine::Ref<VirtualTextureManager> manager;
};

}  // namespace render::testing
