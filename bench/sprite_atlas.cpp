// The sprite atlas: 5,000 sprites of mixed sizes placed, copied on the job workers and completed at the
// frame begin (uploads included), beside copying the same pixels with memcpy row by row into atlas-sized
// buffers made beforehand. Each measured round starts a manager and ends it, so every round makes its
// atlases anew.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/graphics/sprite.h"
#include "engine/player.h"
#include "render/virtual_texture_manager.h"

namespace {

constexpr int kSprites = 5000;
constexpr int kAtlas = render::VirtualTextureManager::MAX_TEXTURE_SIZE;

std::vector<std::shared_ptr<engine::Sprite>> MixedSprites() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(4, 64);
    std::vector<std::shared_ptr<engine::Sprite>> sprites;
    for (int i = 0; i < kSprites; ++i) {
        const int w = side(random), h = side(random);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4));
        for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
        auto texture =
            std::make_shared<engine::Texture2D>(w, h, engine::TextureFormat::RGBA32, std::move(pixels), "s");
        sprites.push_back(engine::Sprite::Create(
            texture, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), {0.5f, 0.5f}));
    }
    return sprites;
}

// The baseline's destination of each sprite: shelves across atlas-sized buffers.
struct Placed {
    std::uint8_t* to;
    const std::uint8_t* from;
    int w, h;
};

void BM_AtlasInsertRatio(benchmark::State& state) {
    auto clock = std::make_shared<engine::ManualClock>();
    engine::Player player(clock);
    engine::GameObject* host = engine::GameObject::Create("GameManager");
    const auto sprites = MixedSprites();

    std::vector<std::vector<std::uint8_t>> buffers(
        1, std::vector<std::uint8_t>(std::size_t{kAtlas} * kAtlas * 4));
    std::vector<Placed> placed;
    int x = 0, y = 0, shelf = 0;
    for (const auto& s : sprites) {
        const int w = s->texture()->width(), h = s->texture()->height();
        if (x + w > kAtlas) x = 0, y += shelf, shelf = 0;
        if (y + h > kAtlas) {
            buffers.emplace_back(std::size_t{kAtlas} * kAtlas * 4);
            x = y = shelf = 0;
        }
        placed.push_back({buffers.back().data() + (std::size_t(x) + std::size_t(y) * kAtlas) * 4,
                          s->texture()->GetRawTextureData().data(), w, h});
        x += w;
        shelf = std::max(shelf, h);
    }

    int atlases = 0;
    bench::RunRatio(
        state, 2.0, kSprites,
        [&] {
            auto* manager = host->AddComponent<render::VirtualTextureManager>();
            for (const auto& s : sprites) benchmark::DoNotOptimize(render::VirtualTextureManager::Insert(s));
            render::VirtualTextureManager::UpdateAtlas();
            atlases = render::VirtualTextureManager::TextureAtlasesCount();
            player.DestroyNow(manager);
        },
        [&] {
            for (const auto& p : placed)
                for (int row = 0; row < p.h; ++row)
                    std::memcpy(p.to + std::size_t(row) * kAtlas * 4, p.from + std::size_t(row * p.w) * 4,
                                std::size_t(p.w) * 4);
            benchmark::ClobberMemory();
        });
    state.counters["atlases"] = atlases;
    state.counters["baseline_buffers"] = static_cast<double>(buffers.size());
}
BENCHMARK(BM_AtlasInsertRatio)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
