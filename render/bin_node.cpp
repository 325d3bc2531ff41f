#include "render/bin_node.h"

#include "render/virtual_texture_manager.h"

namespace render {

BinNode::BinNode(std::shared_ptr<engine::Texture2D> atlas, engine::Rect binArea)
    : BinArea(binArea), Atlas(std::move(atlas)) {}

void BinNode::IndexFreeLeaves(int maxSide) {
    index_ = std::make_shared<FreeLeafIndex>(maxSide);
    MarkSearched();
}

void BinNode::MarkSearched() {
    searched_ = true;
    if (IsIdleLeaf()) index_->Add(*this);
    const auto& children = Children_Pattern1 ? Children_Pattern1 : Children_Pattern2;
    if (!children) return;
    for (const auto& child : *children)
        if (child) child->MarkSearched();
}

void BinNode::Unfile(const std::optional<Children>& children) {
    if (!index_ || !children) return;
    for (const auto& child : *children) {
        if (!child) continue;
        index_->Remove(*child);
        child->Unfile(child->Children_Pattern1);
        child->Unfile(child->Children_Pattern2);
    }
}

int BinNode::PaddedWidth(const engine::Sprite& sprite) {
    return static_cast<int>(sprite.rect().width) + 2 * VirtualTextureManager::PADDING;
}

int BinNode::PaddedHeight(const engine::Sprite& sprite) {
    return static_cast<int>(sprite.rect().height) + 2 * VirtualTextureManager::PADDING;
}

std::shared_ptr<BinNode> BinNode::Child(const engine::Rect& area, int pattern,
                                        const std::shared_ptr<BinNode>& parent, bool searched) {
    auto node = std::make_shared<BinNode>(Atlas, area);
    node->SplitFromBin = weak_from_this();
    node->Parent = parent;
    node->Pattern = pattern;
    node->index_ = index_;
    node->searched_ = searched;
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

    // The first placement into a split's leaves commits that split to the leaf's alternative. (Done
    // before this node's own split, which it does not touch, so the search state of this node is final
    // when its children are made.)
    if (auto from = SplitFromBin.lock(); from && from->Children_Pattern1 && from->Children_Pattern2) {
        auto sprite = std::move(from->SpliteSprite);
        from->SpliteSprite.reset();
        if (Pattern == 2) {
            if (sprite) VirtualTextureManager::ForgetLeaf(sprite, 1);
            from->Unfile(from->Children_Pattern1);
            from->Children_Pattern1.reset();
            // The search now enters the other alternative.
            if (index_ && from->searched_)
                for (const auto& child : *from->Children_Pattern2)
                    if (child) child->MarkSearched();
        } else if (Pattern == 1) {
            if (sprite) VirtualTextureManager::ForgetLeaf(sprite, 2);
            // While a split keeps both alternatives the search enters only the first, so nothing of the
            // second was ever filed.
            from->Children_Pattern2.reset();
        }
    }
    if (index_) index_->Remove(*this);

    // Pattern 1: a strip of the sprite's height across the node, the rest above it. The search enters it.
    auto strip1 = Child(rect(X, Y, W, h), 1, self, searched_);
    node1 = Child(rect(X, Y, w, h), 1, strip1, searched_);
    auto beside1 = roomBeside ? Child(rect(X + w, Y, W - w, h), 1, strip1, searched_) : nullptr;
    auto above1 = roomAbove ? Child(rect(X, Y + h, W, H - h), 1, self, searched_) : nullptr;
    if (index_ && searched_) {
        if (beside1) index_->Add(*beside1);
        if (above1) index_->Add(*above1);
    }
    strip1->Children_Pattern1 = Children{node1, std::move(beside1)};
    Children_Pattern1 = Children{std::move(strip1), std::move(above1)};

    // Pattern 2: a column of the sprite's width up the node, the rest beside it.
    auto strip2 = Child(rect(X, Y, w, H), 2, self, false);
    node2 = Child(rect(X, Y, w, h), 2, strip2, false);
    strip2->Children_Pattern1 =
        Children{node2, roomAbove ? Child(rect(X, Y + h, w, H - h), 2, strip2, false) : nullptr};
    Children_Pattern2 =
        Children{std::move(strip2), roomBeside ? Child(rect(X + w, Y, W - w, H), 2, self, false) : nullptr};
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
        node->Unfile(node->Children_Pattern1);
        node->Unfile(node->Children_Pattern2);
        node->Children_Pattern1.reset();
        node->Children_Pattern2.reset();
        // A node that is whole again was split for nobody.
        node->SpliteSprite.reset();
        auto parent = node->Parent.lock();
        if (!parent || !AllIdle(parent->Children_Pattern1) || !AllIdle(parent->Children_Pattern2)) break;
        node = std::move(parent);
    }
    if (node->index_ && node->searched_) node->index_->Add(*node);
}

}  // namespace render
