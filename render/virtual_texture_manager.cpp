#include "render/virtual_texture_manager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <utility>

#include "engine/log.h"
#include "engine/render_hooks.h"
#include "render/copy_texture_jobs.h"

namespace render {

using engine::Rect;
using engine::Sprite;
using engine::Texture2D;
using engine::TextureFormat;

namespace {

// An atlas sprite's leaf in one split alternative: a flat table with open addressing, as every placement
// adds to both maps and the next placement into the split takes one entry out again. Neither key nor
// value holds anything: the leaf holds the sprite as its TexArea for as long as it is mapped, and an entry
// goes when its leaf does (a commit takes out the dropped alternative's leaf, a release the freed ones).
class SpriteLeaves {
  public:
    BinNode* Find(const Sprite* sprite) const {
        if (size_ == 0) return nullptr;
        for (std::size_t at = Home(sprite);; at = Next(at)) {
            if (slots_[at].sprite == sprite) return slots_[at].leaf;
            if (!slots_[at].sprite) return nullptr;
        }
    }
    void Set(const Sprite* sprite, BinNode* leaf) {
        if ((size_ + 1) * 2 > slots_.size()) Grow();
        std::size_t at = Home(sprite);
        for (; slots_[at].sprite && slots_[at].sprite != sprite; at = Next(at)) {
        }
        if (!slots_[at].sprite) ++size_;
        slots_[at] = {sprite, leaf};
    }
    void Erase(const Sprite* sprite) {
        if (size_ == 0) return;
        std::size_t hole = Home(sprite);
        for (; slots_[hole].sprite != sprite; hole = Next(hole))
            if (!slots_[hole].sprite) return;
        // Entries after the hole that it would cut off from their home move back into it.
        for (std::size_t at = Next(hole); slots_[at].sprite; at = Next(at)) {
            const std::size_t home = Home(slots_[at].sprite);
            if (((at - home) & Mask()) >= ((at - hole) & Mask())) {
                slots_[hole] = slots_[at];
                hole = at;
            }
        }
        slots_[hole] = {};
        --size_;
    }
    void Clear() {
        if (size_ == 0) return;
        for (auto& slot : slots_) slot = {};
        size_ = 0;
    }

  private:
    struct Slot {
        const Sprite* sprite = nullptr;
        BinNode* leaf = nullptr;
    };
    std::size_t Mask() const { return slots_.size() - 1; }
    std::size_t Home(const Sprite* sprite) const {
        // Fibonacci hashing: the allocator's alignment leaves the low bits of a pointer alike.
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(sprite) * 0x9E3779B97F4A7C15ull) >>
                                        shift_);
    }
    std::size_t Next(std::size_t at) const { return (at + 1) & Mask(); }
    void Grow() {
        std::vector<Slot> old =
            std::exchange(slots_, std::vector<Slot>(std::max<std::size_t>(64, slots_.size() * 2)));
        shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
        size_ = 0;
        for (auto& slot : old)
            if (slot.sprite) Set(slot.sprite, slot.leaf);
    }

    std::vector<Slot> slots_;
    unsigned shift_ = 64;
    std::size_t size_ = 0;
};

}  // namespace

// The class-wide tables. The frame begin takes each queue out before walking it, so callbacks that insert
// or queue again fill fresh ones, which the next frame begin carries out.
struct VirtualTextureManager::Tables {
    std::unordered_map<TexturePtr, int> TextureAtlasRef;
    std::vector<std::shared_ptr<BinNode>> Roots;
    // In the order the atlases first got a copy since the last frame begin.
    std::vector<std::pair<TexturePtr, std::vector<ApplyTextureJob>>> NeedApplyTextures;
    // In the order the releases were queued; the index finds a queued sprite.
    std::list<std::pair<SpritePtr, Callback>> NeedReleaseSprites;
    std::unordered_map<const Sprite*, std::list<std::pair<SpritePtr, Callback>>::iterator> releaseIndex;
    SpriteLeaves Sprite2Node_Pattern1;
    SpriteLeaves Sprite2Node_Pattern2;
    std::vector<BinNode*> FreeNodes;  // the search's scratch list; holds nothing between searches
    int hook = 0;
};

VirtualTextureManager::Tables& VirtualTextureManager::T() {
    static Tables tables;
    return tables;
}

namespace {

void RunCallback(const std::function<void()>& callback, const char* where) {
    if (!callback) return;
    try {
        callback();
    } catch (...) {
        engine::Debug::LogCurrentException(where);
    }
}

bool Copied(TextureFormat format) {
    return format == TextureFormat::RGBA32 || format == TextureFormat::RGB24;
}

// Whether the copy of this sprite stays inside its cell and reads only pixels that are there.
bool CanPlace(const Sprite& sprite) {
    const auto& texture = sprite.texture();
    if (!texture) return false;
    const Rect full(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    if (!(sprite.rect() == full)) return false;
    if (!Copied(texture->format())) return true;
    const std::size_t expected = static_cast<std::size_t>(texture->width()) *
                                 static_cast<std::size_t>(texture->height()) *
                                 static_cast<std::size_t>(engine::BytesPerPixel(texture->format()));
    return !texture->destroyed() && texture->isReadable() && texture->GetRawTextureData().size() == expected;
}

}  // namespace

// ---- Placing ----

VirtualTextureManager::SpritePtr VirtualTextureManager::Insert(const SpritePtr& originalSprite,
                                                               Callback onInsertComplete) {
    if (!originalSprite || !CanPlace(*originalSprite)) return nullptr;
    auto& t = T();
    for (const auto& root : t.Roots) {
        if (auto sprite = InsertFromRoot(root, originalSprite, onInsertComplete)) {
            if (auto it = t.TextureAtlasRef.find(root->Atlas); it != t.TextureAtlasRef.end()) ++it->second;
            return sprite;
        }
    }
    if (BinNode::PaddedWidth(*originalSprite) > MAX_TEXTURE_SIZE ||
        BinNode::PaddedHeight(*originalSprite) > MAX_TEXTURE_SIZE)
        return nullptr;
    auto atlas = std::make_shared<Texture2D>(MAX_TEXTURE_SIZE, MAX_TEXTURE_SIZE, TextureFormat::RGBA32,
                                             /*mipChain=*/false, /*linear=*/false, "VirtualTextureAtlas");
    auto root = std::make_shared<BinNode>(
        atlas, Rect(0, 0, static_cast<float>(MAX_TEXTURE_SIZE), static_cast<float>(MAX_TEXTURE_SIZE)));
    root->IndexFreeLeaves(MAX_TEXTURE_SIZE);
    t.Roots.push_back(root);
    auto sprite = InsertFromRoot(root, originalSprite, onInsertComplete);
    t.TextureAtlasRef[atlas] = 1;
    return sprite;
}

VirtualTextureManager::SpritePtr VirtualTextureManager::InsertFromRoot(const std::shared_ptr<BinNode>& root,
                                                                       const SpritePtr& originalSprite,
                                                                       const Callback& onInsertComplete) {
    auto& t = T();
    const int w = BinNode::PaddedWidth(*originalSprite);
    const int h = BinNode::PaddedHeight(*originalSprite);
    BinNode* leaf = FindBestBinNode(*root, w, h, FreeRectChoiceHeuristic::RectBestShortSideFit);
    if (!leaf) return nullptr;
    NodeRef node1, node2;
    const Rect cell = leaf->Insert(*originalSprite, node1, node2);

    const auto& source = originalSprite->texture();
    const Rect rect(cell.x + PADDING, cell.y + PADDING, cell.width - 2 * PADDING, cell.height - 2 * PADDING);
    const engine::Vector2 pivot = originalSprite->pivot();
    auto sprite = Sprite::Create(root->Atlas, rect, {pivot.x / rect.width, pivot.y / rect.height},
                                 originalSprite->pixelsPerUnit(), 1, engine::SpriteMeshType::FullRect,
                                 originalSprite->border());

    leaf->SpliteSprite = sprite;
    node1->TexArea = sprite;
    node2->TexArea = sprite;
    t.Sprite2Node_Pattern1.Set(sprite.get(), node1.get());
    t.Sprite2Node_Pattern2.Set(sprite.get(), node2.get());

    auto pending = std::find_if(t.NeedApplyTextures.begin(), t.NeedApplyTextures.end(),
                                [&](const auto& entry) { return entry.first == root->Atlas; });
    if (pending == t.NeedApplyTextures.end()) {
        t.NeedApplyTextures.emplace_back(root->Atlas, std::vector<ApplyTextureJob>{});
        pending = std::prev(t.NeedApplyTextures.end());
    }

    const int ws = source->width(), hs = source->height();
    const int items = (hs + 2 * PADDING) * (ws + 2 * PADDING);
    const int batch = ws + 2 * PADDING;
    // Both copy jobs take the same fields; they differ in the source's bytes per pixel.
    auto schedule = [&](auto job) {
        job.PADDING = PADDING;
        job.originalSprite = source->SharedRawTextureData();
        job.sprite = root->Atlas->SharedRawTextureData();
        job.spriteX = static_cast<int>(cell.x);
        job.spriteY = static_cast<int>(cell.y);
        job.spriteWidth = root->Atlas->width();
        job.originalTextureWidth = ws;
        job.originalTextureheight = hs;
        return engine::ScheduleParallelFor(std::move(job), items, batch);
    };
    engine::JobHandle handle;
    if (source->format() == TextureFormat::RGBA32)
        handle = schedule(CopyTextureRGBA{});
    else if (source->format() == TextureFormat::RGB24)
        handle = schedule(CopyTextureRGB{});
    else
        return sprite;  // no pixels and no completion for other formats
    pending->second.push_back({std::move(handle), onInsertComplete});
    return sprite;
}

// ---- The search ----

BinNode* VirtualTextureManager::FindBestBinNode(BinNode& root, int w, int h, FreeRectChoiceHeuristic rule) {
    // An atlas's tree files its free leaves by size, which gives the walk's best short side fit at once.
    if (rule == FreeRectChoiceHeuristic::RectBestShortSideFit && root.freeLeaves())
        return root.freeLeaves()->BestShortSideFit(w, h);
    auto& t = T();
    t.FreeNodes.clear();
    FindAvaliableLeafNode(root, w, h);
    BinNode* chosen = nullptr;
    if (!t.FreeNodes.empty()) {
        if (rule == FreeRectChoiceHeuristic::RectBottomLeftRule)
            chosen = FindPositionForNewNodeBottomLeft(w, h);
        else if (rule == FreeRectChoiceHeuristic::RectBestShortSideFit)
            chosen = FindPositionForNewNodeBestShortSideFit(w, h);
    }
    t.FreeNodes.clear();
    return chosen;
}

void VirtualTextureManager::FindAvaliableLeafNode(BinNode& start, int w, int h) {
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    for (BinNode* node = &start;;) {
        if (node->BinArea.width < fw || node->BinArea.height < fh) return;
        if (node->IsIdleLeaf()) {
            T().FreeNodes.push_back(node);
            return;
        }
        const auto& children = node->Children_Pattern1 ? node->Children_Pattern1 : node->Children_Pattern2;
        if (!children) return;
        if ((*children)[0]) FindAvaliableLeafNode(*(*children)[0], w, h);
        if (!(*children)[1]) return;
        node = (*children)[1].get();
    }
}

BinNode* VirtualTextureManager::FindPositionForNewNodeBestShortSideFit(int w, int h) {
    BinNode* best = nullptr;
    int bestShort = INT_MAX, bestLong = INT_MAX;
    for (BinNode* node : T().FreeNodes) {
        const int width = static_cast<int>(node->BinArea.width),
                  height = static_cast<int>(node->BinArea.height);
        if (width < w || height < h) continue;
        const int across = width - w, up = height - h;
        const int shortSide = std::min(across, up), longSide = std::max(across, up);
        if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
            best = node;
            bestShort = shortSide;
            bestLong = longSide;
        }
    }
    return best;
}

BinNode* VirtualTextureManager::FindPositionForNewNodeBottomLeft(int w, int h) {
    BinNode* best = nullptr;
    int bestTop = INT_MAX, bestX = INT_MAX;
    for (BinNode* node : T().FreeNodes) {
        if (static_cast<int>(node->BinArea.width) < w || static_cast<int>(node->BinArea.height) < h) continue;
        const int top = h + static_cast<int>(node->BinArea.y);
        const int x = static_cast<int>(node->BinArea.x);
        if (top < bestTop || (top == bestTop && x < bestX)) {
            best = node;
            bestTop = top;
            bestX = x;
        }
    }
    return best;
}

// ---- Releasing ----

void VirtualTextureManager::RecycleNode(const SpritePtr& node, Callback onRelease) {
    if (!node) return;
    auto& t = T();
    if (t.releaseIndex.count(node.get())) return;
    t.NeedReleaseSprites.emplace_back(node, std::move(onRelease));
    t.releaseIndex[node.get()] = std::prev(t.NeedReleaseSprites.end());
}

void VirtualTextureManager::CancelRecycleNode(const SpritePtr& node) {
    auto& t = T();
    auto it = t.releaseIndex.find(node.get());
    if (it == t.releaseIndex.end()) return;
    t.NeedReleaseSprites.erase(it->second);
    t.releaseIndex.erase(it);
}

void VirtualTextureManager::Subtract(const TexturePtr& atlas) {
    auto& refs = T().TextureAtlasRef;
    if (auto it = refs.find(atlas); it != refs.end()) --it->second;
}

void VirtualTextureManager::ForgetLeaf(const Sprite& sprite, int pattern) {
    (pattern == 1 ? T().Sprite2Node_Pattern1 : T().Sprite2Node_Pattern2).Erase(&sprite);
}

void VirtualTextureManager::CompletePendingCopies(const TexturePtr& atlas) {
    for (auto& [texture, jobs] : T().NeedApplyTextures)
        if (texture == atlas)
            for (auto& job : jobs) job.jobHandler.Complete();
}

void VirtualTextureManager::DoRecycleNode(const SpritePtr& sprite, const Callback& onRelease) {
    auto& t = T();
    // The sprite's leaf in each alternative still open; its atlas counts it once. Freeing a leaf may drop
    // it with the merge, so its atlas is taken first, and owned here since the tree may go below. The
    // merge stops short of the other alternative's leaf, whose column is no leaf while it holds the cell.
    TexturePtr atlas;
    for (auto* leaves : {&t.Sprite2Node_Pattern1, &t.Sprite2Node_Pattern2}) {
        BinNode* const leaf = leaves->Find(sprite.get());
        if (!leaf) continue;
        const bool first = !atlas;
        if (first) atlas = leaf->Atlas;
        leaf->SetIdle();
        leaves->Erase(sprite.get());
        if (first) Subtract(atlas);
    }
    RunCallback(onRelease, "VirtualTextureManager release callback");
    if (!atlas) return;
    auto ref = t.TextureAtlasRef.find(atlas);
    if (ref == t.TextureAtlasRef.end() || ref->second != 0) return;
    // A completion callback may have placed into this atlas since the copies were waited for.
    CompletePendingCopies(atlas);
    atlas->Destroy();
    t.TextureAtlasRef.erase(ref);
    auto root =
        std::find_if(t.Roots.begin(), t.Roots.end(), [&](const auto& r) { return r->Atlas == atlas; });
    if (root != t.Roots.end()) t.Roots.erase(root);
}

// ---- The frame begin ----

void VirtualTextureManager::UpdateAtlas() {
    auto& t = T();
    auto applies = std::exchange(t.NeedApplyTextures, {});
    for (auto& [atlas, jobs] : applies) {
        for (auto& job : jobs) {
            job.jobHandler.Complete();
            RunCallback(job.onComplete, "VirtualTextureManager completion callback");
        }
        // Copies that the callbacks placed into this atlas meanwhile finish before its pixels are read;
        // they report at the next frame begin.
        CompletePendingCopies(atlas);
        if (!atlas->destroyed()) atlas->Apply(/*updateMipmaps=*/false);
    }
    auto releases = std::exchange(t.NeedReleaseSprites, {});
    t.releaseIndex.clear();
    for (auto& [sprite, onRelease] : releases) {
        try {
            DoRecycleNode(sprite, onRelease);
        } catch (...) {
            engine::Debug::LogCurrentException("VirtualTextureManager release");
        }
    }
}

// ---- Set-up and end ----

void VirtualTextureManager::Init() {
    auto& t = T();
    if (t.hook) engine::RenderHooks::Remove(t.hook);
    t.hook = engine::RenderHooks::AddFrameBegin([] { UpdateAtlas(); });
    t.TextureAtlasRef.clear();
    t.Roots.clear();
    // The old trees went with their roots, and so must the leaves mapped into them.
    t.Sprite2Node_Pattern1.Clear();
    t.Sprite2Node_Pattern2.Clear();
}

void VirtualTextureManager::Destroy() {
    auto& t = T();
    if (t.hook) engine::RenderHooks::Remove(t.hook);
    t.hook = 0;
    t.NeedReleaseSprites.clear();
    t.releaseIndex.clear();
    for (auto& [atlas, jobs] : t.NeedApplyTextures)
        for (auto& job : jobs) job.jobHandler.Complete();
    t.NeedApplyTextures.clear();
    for (const auto& root : t.Roots) root->Atlas->Destroy();
    t.TextureAtlasRef.clear();
    t.Roots.clear();
    // Sprites of destroyed atlases must not reach a tree that is gone.
    t.Sprite2Node_Pattern1.Clear();
    t.Sprite2Node_Pattern2.Clear();
    t.FreeNodes.clear();
}

// ---- State for tests ----

const std::vector<std::shared_ptr<BinNode>>& VirtualTextureManager::Roots() {
    return T().Roots;
}

int VirtualTextureManager::TextureAtlasesCount() {
    return static_cast<int>(T().TextureAtlasRef.size());
}

int VirtualTextureManager::AtlasCount(const TexturePtr& atlas) {
    auto it = T().TextureAtlasRef.find(atlas);
    return it == T().TextureAtlasRef.end() ? 0 : it->second;
}

NodeRef VirtualTextureManager::LeafOf(const SpritePtr& sprite, int pattern) {
    return NodeRef((pattern == 1 ? T().Sprite2Node_Pattern1 : T().Sprite2Node_Pattern2).Find(sprite.get()));
}

bool VirtualTextureManager::IsReleaseQueued(const SpritePtr& sprite) {
    return T().releaseIndex.count(sprite.get()) > 0;
}

int VirtualTextureManager::PendingCopies() {
    int n = 0;
    for (const auto& entry : T().NeedApplyTextures) n += static_cast<int>(entry.second.size());
    return n;
}

}  // namespace render
