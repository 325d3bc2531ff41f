#include "render/bin_node.h"

#include <algorithm>

#include "render/virtual_texture_manager.h"

namespace render {

BinNode::BinNode(std::shared_ptr<engine::Texture2D> atlas, engine::Rect binArea)
    : BinArea(binArea),
      freeWidth(static_cast<int>(binArea.width)),
      freeHeight(static_cast<int>(binArea.height)),
      Atlas(std::move(atlas)) {}

void BinNode::Recompute() {
    if (IsLeaf()) {
        freeWidth = TexArea ? 0 : static_cast<int>(BinArea.width);
        freeHeight = TexArea ? 0 : static_cast<int>(BinArea.height);
        return;
    }
    freeWidth = freeHeight = 0;
    for (const auto& child : Children_Pattern1 ? *Children_Pattern1 : *Children_Pattern2) {
        if (!child) continue;
        freeWidth = std::max(freeWidth, child->freeWidth);
        freeHeight = std::max(freeHeight, child->freeHeight);
    }
}

void BinNode::RefreshUpwards() {
    for (std::shared_ptr<BinNode> node = shared_from_this(); node; node = node->Parent.lock())
        node->Recompute();
}

int BinNode::PaddedWidth(const engine::Sprite& sprite) {
    return static_cast<int>(sprite.rect().width) + 2 * VirtualTextureManager::PADDING;
}

int BinNode::PaddedHeight(const engine::Sprite& sprite) {
    return static_cast<int>(sprite.rect().height) + 2 * VirtualTextureManager::PADDING;
}

std::shared_ptr<BinNode> BinNode::Child(const engine::Rect& area, int pattern,
                                        const std::shared_ptr<BinNode>& parent) {
    auto node = std::make_shared<BinNode>(Atlas, area);
    node->SplitFromBin = weak_from_this();
    node->Parent = parent;
    node->Pattern = pattern;
    return node;
}

engine::Rect BinNode::Insert(const engine::Sprite& originSprite, std::shared_ptr<BinNode>& node1,
                             std::shared_ptr<BinNode>& node2) {
    if (!IsLeaf()) throw BinTreeError("Illegal Insert: Try to insert into non-leaf node");
    const int w = PaddedWidth(originSprite);
    const int h = PaddedHeight(originSprite);
    if (BinArea.width < static_cast<float>(w) || BinArea.height < static_cast<float>(h))
        throw BinTreeError("Illegal Insert: Try to insert size larger than bin size");
    const auto self = shared_from_this();
    const int X = static_cast<int>(BinArea.x), Y = static_cast<int>(BinArea.y);
    const int W = static_cast<int>(BinArea.width), H = static_cast<int>(BinArea.height);
    auto rect = [](int x, int y, int width, int height) {
        return engine::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                            static_cast<float>(height));
    };
    const bool roomBeside = W - w >= MIN_SPACE_SIZE;
    const bool roomAbove = H - h >= MIN_SPACE_SIZE;

    // Pattern 1: a strip of the sprite's height across the node, the rest above it.
    auto strip1 = Child(rect(X, Y, W, h), 1, self);
    node1 = Child(rect(X, Y, w, h), 1, strip1);
    strip1->Children_Pattern1 =
        Children{node1, roomBeside ? Child(rect(X + w, Y, W - w, h), 1, strip1) : nullptr};
    Children_Pattern1 = Children{strip1, roomAbove ? Child(rect(X, Y + h, W, H - h), 1, self) : nullptr};

    // Pattern 2: a column of the sprite's width up the node, the rest beside it.
    auto strip2 = Child(rect(X, Y, w, H), 2, self);
    node2 = Child(rect(X, Y, w, h), 2, strip2);
    strip2->Children_Pattern1 =
        Children{node2, roomAbove ? Child(rect(X, Y + h, w, H - h), 2, strip2) : nullptr};
    Children_Pattern2 = Children{strip2, roomBeside ? Child(rect(X + w, Y, W - w, H), 2, self) : nullptr};

    // The first placement into a split's leaves commits that split to the leaf's alternative.
    if (auto from = SplitFromBin.lock(); from && from->Children_Pattern1 && from->Children_Pattern2) {
        auto sprite = std::move(from->SpliteSprite);
        from->SpliteSprite.reset();
        if (Pattern == 2) {
            if (sprite) VirtualTextureManager::ForgetLeaf(sprite, 1);
            from->Children_Pattern1.reset();
        } else if (Pattern == 1) {
            if (sprite) VirtualTextureManager::ForgetLeaf(sprite, 2);
            from->Children_Pattern2.reset();
        }
    }
    return rect(X, Y, w, h);
}

void BinNode::SetIdle() {
    if (!IsSpriteLeaf()) throw BinTreeError("SetIdle on Non-SpriteLeaf");
    TexArea.reset();
    _SetIdle();
}

namespace {
bool AllIdle(const std::optional<BinNode::Children>& children) {
    if (!children) return true;
    for (const auto& child : *children)
        if (child && !child->IsIdleLeaf()) return false;
    return true;
}
}  // namespace

void BinNode::_SetIdle() {
    std::shared_ptr<BinNode> node = shared_from_this();
    for (;;) {
        node->Children_Pattern1.reset();
        node->Children_Pattern2.reset();
        // A node that is whole again was split for nobody.
        node->SpliteSprite.reset();
        auto parent = node->Parent.lock();
        if (!parent || !AllIdle(parent->Children_Pattern1) || !AllIdle(parent->Children_Pattern2)) break;
        node = std::move(parent);
    }
    node->RefreshUpwards();
}

}  // namespace render
