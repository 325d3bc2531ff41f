// BinNode: one node of a sprite atlas's bin tree.
//
// A free node split for a sprite keeps two ways of cutting the rest of its area until one of them is
// committed: pattern 1 cuts a strip of the sprite's height across the node (the strip holds the cell and
// what lies beside it, the node's second entry holds what lies above), pattern 2 cuts a column of the
// sprite's width (the column holds the cell and what lies above it, the second entry what lies beside).
// A strip or column keeps its two entries in Children_Pattern1, whichever pattern it belongs to.
//
// Nodes own their children; Parent and SplitFromBin are weak, so a leaf that its atlas's tables still
// hold stays readable while the tree around it merges away.
//
// A tree may keep an index of the idle leaves its placement search reaches (an atlas's tree does); the
// nodes file and unfile themselves there as they split, fill, free and merge.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/graphics/sprite.h"
#include "engine/graphics/texture.h"
#include "engine/math/rect.h"
#include "render/free_leaf_index.h"

namespace render {

// The tree breaking its own rules (an insert into a non-leaf or a too-small node, freeing a leaf that
// holds no sprite).
class BinTreeError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Which free leaf a placement takes. Only the short-side and bottom-left rules choose one.
enum class FreeRectChoiceHeuristic {
    RectBestShortSideFit = 0,
    RectBestLongSideFit = 1,
    RectBestAreaFit = 2,
    RectBottomLeftRule = 3,
    RectContactPointRule = 4,
};

class BinNode : public std::enable_shared_from_this<BinNode> {
  public:
    // The smallest free extent, in pixels, that gets a remainder node.
    static constexpr int MIN_SPACE_SIZE = 8;

    using Children = std::array<std::shared_ptr<BinNode>, 2>;  // the second entry may be empty

    BinNode(std::shared_ptr<engine::Texture2D> atlas, engine::Rect binArea);

    // The fields the search reads come first, together.
    engine::Rect BinArea;  // whole pixels, y up from the atlas's first row
    std::optional<Children> Children_Pattern1;
    std::optional<Children> Children_Pattern2;
    std::shared_ptr<engine::Sprite> TexArea;
    std::shared_ptr<engine::Texture2D> Atlas;
    std::weak_ptr<BinNode> SplitFromBin;
    std::shared_ptr<engine::Sprite> SpliteSprite;  // the sprite this node was split for, until committed
    std::weak_ptr<BinNode> Parent;
    int Pattern = 0;  // the alternative that made the node: 1 or 2; 0 for a root

    bool IsLeaf() const { return !Children_Pattern1 && !Children_Pattern2; }
    bool IsIdleLeaf() const { return IsLeaf() && !TexArea; }
    bool IsSpriteLeaf() const { return IsLeaf() && TexArea; }

    // Splits this free leaf for the sprite's padded size into both alternatives and commits the split that
    // made this node. Gives the cell (X, Y, w, h); node1 and node2 are the cell's leaf in each alternative,
    // for the caller to fill (the index leaves them out). Throws BinTreeError when the node is no leaf or
    // too small.
    engine::Rect Insert(const engine::Sprite& originSprite, std::shared_ptr<BinNode>& node1,
                        std::shared_ptr<BinNode>& node2);

    // Frees a sprite leaf and merges upwards every node whose alternatives are all free again. Throws
    // BinTreeError on any other node.
    void SetIdle();

    // Makes this root, before its first split, keep an index of the idle leaves the search reaches.
    void IndexFreeLeaves(int maxSide);
    // The tree's index; null for a tree without one.
    const FreeLeafIndex* freeLeaves() const { return index_.get(); }

    // The padded size of a sprite: its rectangle's whole pixels plus the border on each side.
    static int PaddedWidth(const engine::Sprite& sprite);
    static int PaddedHeight(const engine::Sprite& sprite);

  private:
    friend class FreeLeafIndex;

    void _SetIdle();
    std::shared_ptr<BinNode> Child(const engine::Rect& area, int pattern, const std::shared_ptr<BinNode>& parent,
                                   bool searched);
    // The search now reaches this subtree (its split's other alternative was dropped): files its idle
    // leaves.
    void MarkSearched();
    // Unfiles the idle leaves of a dropped child array.
    void Unfile(const std::optional<Children>& children);

    std::shared_ptr<FreeLeafIndex> index_;  // shared by the whole tree
    bool searched_ = false;                 // whether the placement search reaches this node
    int widthSlot_ = -1;                    // where the index files this leaf; -1 when it does not
    int heightSlot_ = -1;
};

}  // namespace render
