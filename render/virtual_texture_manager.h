// VirtualTextureManager: the run-time sprite atlas. It packs sprites into shared 2048 x 2048 RGBA
// textures, copying their pixels on the job workers; at each frame begin it completes the copies, reports
// them, uploads each changed atlas once and then carries out the releases queued since the last one.
//
// A manager on the "GameManager" object; its state is class-wide and its operations are class-level, all
// for the main thread. Atlas textures belong to the manager, the atlas sprites it hands out to the caller.
// Completion and release callbacks may call back into the atlas; one that throws is logged and the others
// still run.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/base.h"
#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/job_handle.h"
#include "render/bin_node.h"

namespace render {

// A scheduled copy into an atlas and who to tell when it is done.
struct ApplyTextureJob {
    engine::JobHandle jobHandler;
    std::function<void()> onComplete;  // may be empty
};

class VirtualTextureManager : public core::Manager {
  public:
    using SpritePtr = std::shared_ptr<engine::Sprite>;
    using TexturePtr = std::shared_ptr<engine::Texture2D>;
    using Callback = std::function<void()>;

    // Width and height of every atlas.
    static constexpr int MAX_TEXTURE_SIZE = 2048;
    // Pixels added on each side of a sprite.
    static constexpr int PADDING = 1;

    // A copy of the sprite in an atlas, or null: when it is wider or taller than MAX_TEXTURE_SIZE - 2, or
    // cannot be copied safely (its rectangle is not its whole texture, or an RGBA32 or RGB24 texture that
    // is unreadable or has no pixels). onInsertComplete runs at the next frame begin once the pixels are
    // in; for a texture of another format the cell is made but nothing is copied and it never runs. The
    // source texture must stay unchanged until then.
    static SpritePtr Insert(const SpritePtr& originalSprite, Callback onInsertComplete = {});
    // Queues the atlas sprite's release for the next frame begin; a sprite already queued keeps its first
    // callback.
    static void RecycleNode(const SpritePtr& node, Callback onRelease = {});
    // Drops a queued release, if any.
    static void CancelRecycleNode(const SpritePtr& node);
    // How many atlases are live.
    static int TextureAtlasesCount();
    // The frame-begin pass (hooked at creation).
    static void UpdateAtlas();

    // The manager's own state, read by tests and tools.
    static const std::vector<std::shared_ptr<BinNode>>& Roots();
    // The sprites placed in the atlas and not yet released; 0 for a texture that is no live atlas.
    static int AtlasCount(const TexturePtr& atlas);
    // The leaf that holds an atlas sprite in each split alternative (null when none does), until the
    // sprite's release or the commit of its split to the other alternative.
    static NodeRef LeafOf(const SpritePtr& sprite, int pattern);
    static bool IsReleaseQueued(const SpritePtr& sprite);
    static int PendingCopies();

    void Awake() override { Init(); }
    void OnDestroy() override { Destroy(); }

  private:
    friend class BinNode;

    struct Tables;
    static Tables& T();

    static void Init();
    static void Destroy();
    static SpritePtr InsertFromRoot(const std::shared_ptr<BinNode>& root, const SpritePtr& originalSprite,
                                    const Callback& onInsertComplete);
    static BinNode* FindBestBinNode(BinNode& root, int w, int h, FreeRectChoiceHeuristic rule);
    static void FindAvaliableLeafNode(BinNode& node, int w, int h);
    static BinNode* FindPositionForNewNodeBestShortSideFit(int w, int h);
    static BinNode* FindPositionForNewNodeBottomLeft(int w, int h);
    static void DoRecycleNode(const SpritePtr& sprite, const Callback& onRelease);
    static void Subtract(const TexturePtr& atlas);
    // Drops the sprite's entry of the alternative's map (a committed split's other leaf).
    static void ForgetLeaf(const engine::Sprite& sprite, int pattern);
    static void CompletePendingCopies(const TexturePtr& atlas);
};

}  // namespace render
