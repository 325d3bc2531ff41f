#include "render/bin_node.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "render/virtual_texture_manager.h"

namespace render {

// ---- Ownership ----

namespace {

// Under AddressSanitizer a slot that holds no node reads as freed memory, so a node read after its tree
// dropped it is caught even though its storage stays with the tree.
#if defined(__SANITIZE_ADDRESS__)
void Poison(void* storage, std::size_t size) {
    ASAN_POISON_MEMORY_REGION(storage, size);
}
void Unpoison(void* storage, std::size_t size) {
    ASAN_UNPOISON_MEMORY_REGION(storage, size);
}
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

// Storage for the nodes of one tree but its root, in chunks of slots: a placement makes eight nodes and
// its commit drops four of them again, so slots are taken and given back one at a time, and all of them
// go with the tree.
class NodeSlots {
  public:
    struct Taken {
        void* storage;
        std::uint32_t slot;
    };

    NodeSlots() = default;
    NodeSlots(const NodeSlots&) = delete;
    NodeSlots& operator=(const NodeSlots&) = delete;
    ~NodeSlots() { Release(); }

    Taken Take() {
        std::uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(taken_.size());
            if (slot % kChunk == 0) {
                chunks_.push_back(std::make_unique_for_overwrite<Slot[]>(kChunk));
                Poison(chunks_.back().get(), sizeof(Slot) * kChunk);
            }
            taken_.push_back(false);
        }
        taken_[slot] = true;
        Unpoison(At(slot), sizeof(Slot));
        return {At(slot), slot};
    }
    void Give(std::uint32_t slot) {
        taken_[slot] = false;
        Poison(At(slot), sizeof(Slot));
        free_.push_back(slot);
    }
    // Hands every taken slot to end(storage), in storage order, and then releases them all.
    template <class End>
    void GiveAll(End end) {
        for (std::uint32_t slot = 0; slot < taken_.size(); ++slot)
            if (taken_[slot]) end(At(slot));
        Release();
    }

  private:
    static constexpr std::uint32_t kChunk = 256;
    struct Slot {
        alignas(BinNode) std::byte bytes[sizeof(BinNode)];
    };
    void* At(std::uint32_t slot) const { return chunks_[slot / kChunk][slot % kChunk].bytes; }
    void Release() {
        for (auto& chunk : chunks_) Unpoison(chunk.get(), sizeof(Slot) * kChunk);
        chunks_.clear();
        taken_.clear();
        free_.clear();
    }

    std::vector<std::unique_ptr<Slot[]>> chunks_;
    std::vector<bool> taken_;  // by slot
    std::vector<std::uint32_t> free_;
};

}  // namespace

struct BinNode::Tree {
    explicit Tree(std::shared_ptr<engine::Texture2D> atlas) : atlas(std::move(atlas)) {}
    std::shared_ptr<engine::Texture2D> atlas;
    std::unique_ptr<FreeLeafIndex> index;
    NodeSlots slots;
};

FreeLeafIndex* BinNode::index() const {
    return tree_->index.get();
}

const FreeLeafIndex* BinNode::freeLeaves() const {
    return index();
}

BinNode::BinNode(std::shared_ptr<engine::Texture2D> atlas, engine::Rect binArea)
    : ownTree_(std::make_unique<Tree>(std::move(atlas))),
      tree_(ownTree_.get()),
      BinArea(binArea),
      Atlas(tree_->atlas) {}

BinNode::BinNode(Tree& tree, engine::Rect binArea, BinNode& from, BinNode& parent, int pattern, bool searched)
    : tree_(&tree),
      BinArea(binArea),
      Atlas(tree.atlas),
      SplitFromBin(&from),
      Parent(&parent),
      Pattern(pattern),
      searched_(searched) {}

// The subtrees go before the tree they share.
BinNode::~BinNode() {
    if (ownTree_) EndTree();
    Children_Pattern1.reset();
    Children_Pattern2.reset();
}

void BinNode::EndTree() {
    // Every node goes at once, so none hands its children on.
    auto forget = [](BinNode& node) {
        for (auto* children : {&node.Children_Pattern1, &node.Children_Pattern2})
            if (*children) (*children)->Forget();
    };
    tree_->slots.GiveAll([&](void* storage) {
        auto* node = std::launder(static_cast<BinNode*>(storage));
        forget(*node);
        node->~BinNode();
    });
    forget(*this);
}

BinNode::Owner BinNode::Child(const engine::Rect& area, int pattern, BinNode& parent, bool searched) {
    const auto [storage, slot] = tree_->slots.Take();
    auto* node = new (storage) BinNode(*tree_, area, *this, parent, pattern, searched);
    node->slot_ = slot;
    return Owner(node);
}

void BinNode::Dispose::operator()(BinNode* node) const {
    Tree& tree = *node->tree_;
    const std::uint32_t slot = node->slot_;
    node->~BinNode();
    tree.slots.Give(slot);
}

BinNode::Children::~Children() {
    for (NodeRef node : nodes_)
        if (node) Dispose()(node.get());
}

// ---- The index ----

void BinNode::IndexFreeLeaves(int maxSide) {
    tree_->index = std::make_unique<FreeLeafIndex>(maxSide);
    MarkSearched();
}

void BinNode::MarkSearched() {
    searched_ = true;
    if (IsIdleLeaf()) index()->Add(*this);
    const auto& children = Children_Pattern1 ? Children_Pattern1 : Children_Pattern2;
    if (!children) return;
    for (NodeRef child : *children)
        if (child) child->MarkSearched();
}

void BinNode::Unfile(const std::optional<Children>& children) {
    if (!index() || !children) return;
    for (NodeRef child : *children) {
        if (!child) continue;
        index()->Remove(*child);
        child->Unfile(child->Children_Pattern1);
        child->Unfile(child->Children_Pattern2);
    }
}

void BinNode::Drop(std::optional<Children>& children) {
    Unfile(children);
    children.reset();
}

// ---- Splitting ----

int BinNode::PaddedWidth(const engine::Sprite& sprite) {
    return static_cast<int>(sprite.rect().width) + 2 * VirtualTextureManager::PADDING;
}

int BinNode::PaddedHeight(const engine::Sprite& sprite) {
    return static_cast<int>(sprite.rect().height) + 2 * VirtualTextureManager::PADDING;
}

engine::Rect BinNode::Insert(const engine::Sprite& originSprite, NodeRef& node1, NodeRef& node2) {
    if (!IsLeaf()) throw BinTreeError("Illegal Insert: Try to insert into non-leaf node");
    const int w = PaddedWidth(originSprite);
    const int h = PaddedHeight(originSprite);
    if (BinArea.width < static_cast<float>(w) || BinArea.height < static_cast<float>(h))
        throw BinTreeError("Illegal Insert: Try to insert size larger than bin size");
    const int X = static_cast<int>(BinArea.x), Y = static_cast<int>(BinArea.y);
    const int W = static_cast<int>(BinArea.width), H = static_cast<int>(BinArea.height);
    auto rect = [](int x, int y, int width, int height) {
        return engine::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                            static_cast<float>(height));
    };
    const bool roomBeside = W - w >= MIN_SPACE_SIZE;
    const bool roomAbove = H - h >= MIN_SPACE_SIZE;

    // The first placement into a split's leaves commits that split to the leaf's alternative, which holds
    // this node. (Done before this node's own split, which it does not touch, so the search state of this
    // node is final when its children are made.)
    if (BinNode* from = SplitFromBin.get(); from && from->Children_Pattern1 && from->Children_Pattern2) {
        const auto sprite = std::move(from->SpliteSprite);
        if (Pattern == 2) {
            if (sprite) VirtualTextureManager::ForgetLeaf(*sprite, 1);
            from->Drop(from->Children_Pattern1);
            // The search now enters the other alternative.
            if (index() && from->searched_)
                for (NodeRef child : *from->Children_Pattern2)
                    if (child) child->MarkSearched();
        } else if (Pattern == 1) {
            if (sprite) VirtualTextureManager::ForgetLeaf(*sprite, 2);
            // While a split keeps both alternatives the search enters only the first, so nothing of the
            // second was ever filed.
            from->Children_Pattern2.reset();
        }
    }
    if (index()) index()->Remove(*this);

    // Pattern 1: a strip of the sprite's height across the node, the rest above it. The search enters it.
    auto strip1 = Child(rect(X, Y, W, h), 1, *this, searched_);
    auto cell1 = Child(rect(X, Y, w, h), 1, *strip1, searched_);
    auto beside1 = roomBeside ? Child(rect(X + w, Y, W - w, h), 1, *strip1, searched_) : nullptr;
    auto above1 = roomAbove ? Child(rect(X, Y + h, W, H - h), 1, *this, searched_) : nullptr;
    if (index() && searched_) {
        if (beside1) index()->Add(*beside1);
        if (above1) index()->Add(*above1);
    }
    node1 = NodeRef(cell1.get());
    strip1->Children_Pattern1.emplace(std::move(cell1), std::move(beside1));
    Children_Pattern1.emplace(std::move(strip1), std::move(above1));

    // Pattern 2: a column of the sprite's width up the node, the rest beside it.
    auto strip2 = Child(rect(X, Y, w, H), 2, *this, false);
    auto cell2 = Child(rect(X, Y, w, h), 2, *strip2, false);
    auto above2 = roomAbove ? Child(rect(X, Y + h, w, H - h), 2, *strip2, false) : nullptr;
    auto beside2 = roomBeside ? Child(rect(X + w, Y, W - w, H), 2, *this, false) : nullptr;
    node2 = NodeRef(cell2.get());
    strip2->Children_Pattern1.emplace(std::move(cell2), std::move(above2));
    Children_Pattern2.emplace(std::move(strip2), std::move(beside2));
    return rect(X, Y, w, h);
}

// ---- Freeing and merging ----

void BinNode::SetIdle() {
    if (!IsSpriteLeaf()) throw BinTreeError("SetIdle on Non-SpriteLeaf");
    TexArea.reset();
    _SetIdle();
}

namespace {
bool AllIdle(const std::optional<BinNode::Children>& children) {
    if (!children) return true;
    for (NodeRef child : *children)
        if (child && !child->IsIdleLeaf()) return false;
    return true;
}
}  // namespace

void BinNode::_SetIdle() {
    // Each step up drops the subtree the walk came from, this node first among them: only the node
    // reached is read.
    BinNode* node = this;
    for (;;) {
        node->Drop(node->Children_Pattern1);
        node->Drop(node->Children_Pattern2);
        // A node that is whole again was split for nobody.
        node->SpliteSprite.reset();
        BinNode* parent = node->Parent.get();
        if (!parent || !AllIdle(parent->Children_Pattern1) || !AllIdle(parent->Children_Pattern2)) break;
        node = parent;
    }
    if (node->index() && node->searched_) node->index()->Add(*node);
}

}  // namespace render
