// The sprite atlas: a round of 5,000 sprites of mixed sizes placed, copied on the job workers and
// completed at the frame begin (uploads included), with the manager started and ended around it so that
// every round makes and releases its atlases anew.
//   AtlasInsertRatio: beside the round's own work done plainly on one thread: as many atlas textures
//     made, the same padded copies into the same cells, the textures uploaded and released in the
//     round's order (every atlas uploaded at the frame begin before the manager's end releases any).
//   AtlasInsertVsMemcpy: beside a bare memcpy of the sprites' rows into atlas-sized buffers made
//     beforehand (a reference with no aim: placement alone is a few times that).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/graphics/sprite.h"
#include "engine/player.h"
#include "render/copy_texture_jobs.h"
#include "render/virtual_texture_manager.h"

namespace {

using render::VirtualTextureManager;

constexpr int kSprites = 5000;
constexpr int kAtlas = VirtualTextureManager::MAX_TEXTURE_SIZE;

// Both sides make, upload and release 16 MB pixel buffers every round. Left to itself, the allocator
// decides from the process's history (its adaptive mapping threshold, its trimming) whether such a
// buffer is memory it kept or fresh pages to fault in, and what else the process allocates in between
// sways that: either side paid for the faults or not from one change to the next, by up to twice its
// time. Kept by the allocator, both pay what making and uploading a texture costs here: the zeroing and
// the copy.
const bool kLargeBuffersKept =
    mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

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

// The measured round; where gives each sprite's atlas (in order of first use) and cell when asked.
struct Cell {
    int atlas, x, y;
};
struct Round {
    engine::Player player{std::make_shared<engine::ManualClock>()};
    engine::GameObject* host = engine::GameObject::Create("GameManager");
    std::vector<std::shared_ptr<engine::Sprite>> sprites = MixedSprites();
    int atlases = 0;

    void operator()(std::vector<Cell>* where = nullptr) {
        auto* manager = host->AddComponent<VirtualTextureManager>();
        std::map<const engine::Texture2D*, int> order;
        for (const auto& s : sprites) {
            auto placed = VirtualTextureManager::Insert(s);
            benchmark::DoNotOptimize(placed);
            if (!where) continue;
            const int atlas =
                order.emplace(placed->texture().get(), static_cast<int>(order.size())).first->second;
            where->push_back({atlas, static_cast<int>(placed->rect().x) - VirtualTextureManager::PADDING,
                              static_cast<int>(placed->rect().y) - VirtualTextureManager::PADDING});
        }
        VirtualTextureManager::UpdateAtlas();
        atlases = VirtualTextureManager::TextureAtlasesCount();
        player.DestroyNow(manager);
    }
};

// One for both benchmarks: only one player may run at a time.
Round& TheRound() {
    static Round round;
    return round;
}

void AtlasInsertRatio(benchmark::State& state) {
    Round& round = TheRound();
    std::vector<Cell> cells;
    round(&cells);
    int textures = 0;
    for (const Cell& c : cells) textures = std::max(textures, c.atlas + 1);
    bench::RunRatio(
        state, 1.5, kSprites, [&] { round(); },
        [&] {
            std::vector<std::shared_ptr<engine::Texture2D>> atlases;
            for (int i = 0; i < textures; ++i)
                atlases.push_back(std::make_shared<engine::Texture2D>(
                    kAtlas, kAtlas, engine::TextureFormat::RGBA32, false, false, "VirtualTextureAtlas"));
            for (int i = 0; i < kSprites; ++i) {
                const auto& source = round.sprites[i]->texture();
                render::CopyTextureRGBA copy;
                copy.originalSprite = source->SharedRawTextureData();
                copy.sprite = atlases[cells[i].atlas]->SharedRawTextureData();
                copy.spriteX = cells[i].x;
                copy.spriteY = cells[i].y;
                copy.spriteWidth = kAtlas;
                copy.originalTextureWidth = source->width();
                copy.originalTextureheight = source->height();
                copy.ExecuteRange(0, (source->width() + 2) * (source->height() + 2));
            }
            for (const auto& atlas : atlases) atlas->Apply(/*updateMipmaps=*/false);
            for (const auto& atlas : atlases) atlas->Destroy();
        },
        "the same copies into as many textures, plainly on one thread, all uploaded, then released");
    state.counters["atlases"] = round.atlases;
}
BENCHMARK(AtlasInsertRatio)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline's destination of each sprite: shelves across atlas-sized buffers.
struct Placed {
    std::uint8_t* to;
    const std::uint8_t* from;
    int w, h;
};

void AtlasInsertVsMemcpy(benchmark::State& state) {
    Round& round = TheRound();
    std::vector<std::vector<std::uint8_t>> buffers(
        1, std::vector<std::uint8_t>(std::size_t{kAtlas} * kAtlas * 4));
    std::vector<Placed> placed;
    int x = 0, y = 0, shelf = 0;
    for (const auto& s : round.sprites) {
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
    bench::RunRatio(
        state, bench::kNoAim, kSprites, [&] { round(); },
        [&] {
            for (const auto& p : placed)
                for (int row = 0; row < p.h; ++row)
                    std::memcpy(p.to + std::size_t(row) * kAtlas * 4, p.from + std::size_t(row * p.w) * 4,
                                std::size_t(p.w) * 4);
            benchmark::ClobberMemory();
        },
        "memcpy of the same pixels, row by row, into buffers made beforehand");
    state.counters["baseline_buffers"] = static_cast<double>(buffers.size());
}
BENCHMARK(AtlasInsertVsMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
