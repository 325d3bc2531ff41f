// BinNode: one node of a sprite atlas's bin tree.
//
// A free node split for a sprite keeps two ways of cutting the rest of its area until one of them is
// committed: pattern 1 cuts a strip of the sprite's height across the node (the strip holds the cell and
// what lies beside it, the node's second entry holds what lies above), pattern 2 cuts a column of the
// sprite's width (the column holds the cell and what lies above it, the second entry what lies beside).
// A strip or column keeps its two entries in Children_Pattern1, whichever pattern it belongs to.
//
// Each node has one owner: the child array that holds it, or for a root whoever made it. Everything a
// node points at besides its children (its parent, the split that made it, the atlas, the index) outlives
// it, so those are plain pointers, and making or dropping a node touches no reference count. A node goes
// with its alternative when a split commits to the other one, and with its subtree when a merge makes an
// ancestor whole again: whoever keeps a leaf (the atlas's tables) forgets it before then.
//
// A tree may keep an index of the idle leaves its placement search reaches (an atlas's tree does); the
// nodes file and unfile themselves there as they split, fill, free and merge.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

class BinNode;

// A node as its readers hold it: a plain pointer that owns nothing, valid while the node is in its tree.
class NodeRef {
  public:
    NodeRef() = default;
    NodeRef(std::nullptr_t) {}
    explicit NodeRef(BinNode* node) : node_(node) {}

    BinNode* get() const { return node_; }
    BinNode* operator->() const { return node_; }
    BinNode& operator*() const { return *node_; }
    explicit operator bool() const { return node_ != nullptr; }

    friend bool operator==(NodeRef a, NodeRef b) { return a.node_ == b.node_; }
    friend bool operator==(NodeRef a, std::nullptr_t) { return a.node_ == nullptr; }
    friend bool operator==(NodeRef a, const std::shared_ptr<BinNode>& b) { return a.node_ == b.get(); }

  private:
    BinNode* node_ = nullptr;
};

// A link up the tree: to a node's parent, or to the split that made it. Either owns the node (directly or
// through its strip), so the link stays valid for as long as the node exists. lock() reads it as a weak
// link would: the node, or an empty handle for a root.
class BackLink {
  public:
    BackLink() = default;
    explicit BackLink(BinNode* node) : node_(node) {}

    BinNode* get() const { return node_; }
    NodeRef lock() const { return NodeRef(node_); }

  private:
    BinNode* node_ = nullptr;
};

class BinNode {
    // What the nodes of one tree share, held by its root.
    struct Tree;

  public:
    // The smallest free extent, in pixels, that gets a remainder node.
    static constexpr int MIN_SPACE_SIZE = 8;

    // Sole ownership of a node that is not in a child array yet.
    struct Dispose {
        void operator()(BinNode* node) const;
    };
    using Owner = std::unique_ptr<BinNode, Dispose>;

    // The entries of a split alternative or of a strip; the second may be missing. The array owns them:
    // dropping it drops the subtrees under them.
    class Children {
      public:
        Children(Owner first, Owner second) noexcept
            : nodes_{NodeRef(first.release()), NodeRef(second.release())} {}
        Children(const Children&) = delete;
        Children& operator=(const Children&) = delete;
        ~Children();

        NodeRef operator[](std::size_t i) const { return nodes_[i]; }
        const NodeRef* begin() const { return nodes_.data(); }
        const NodeRef* end() const { return nodes_.data() + nodes_.size(); }

      private:
        friend class BinNode;
        // Leaves the entries to whoever ends them.
        void Forget() { nodes_ = {}; }
        std::array<NodeRef, 2> nodes_;
    };

    // A root: the tree it starts holds the atlas for all its nodes.
    BinNode(std::shared_ptr<engine::Texture2D> atlas, engine::Rect binArea);
    ~BinNode();
    BinNode(const BinNode&) = delete;
    BinNode& operator=(const BinNode&) = delete;

  private:
    // Set first, as Atlas reads the tree.
    std::unique_ptr<Tree> ownTree_;  // a root's; empty in every other node
    Tree* tree_;

  public:
    // The fields the search reads come first, together.
    engine::Rect BinArea;  // whole pixels, y up from the atlas's first row
    std::optional<Children> Children_Pattern1;
    std::optional<Children> Children_Pattern2;
    std::shared_ptr<engine::Sprite> TexArea;
    const std::shared_ptr<engine::Texture2D>& Atlas;  // the tree's, held once by its root
    BackLink SplitFromBin;
    std::shared_ptr<engine::Sprite> SpliteSprite;  // the sprite this node was split for, until committed
    BackLink Parent;
    int Pattern = 0;  // the alternative that made the node: 1 or 2; 0 for a root

    bool IsLeaf() const { return !Children_Pattern1 && !Children_Pattern2; }
    bool IsIdleLeaf() const { return IsLeaf() && !TexArea; }
    bool IsSpriteLeaf() const { return IsLeaf() && TexArea; }

    // Splits this free leaf for the sprite's padded size into both alternatives and commits the split that
    // made this node. Gives the cell (X, Y, w, h); node1 and node2 are the cell's leaf in each alternative,
    // for the caller to fill (the index leaves them out). Throws BinTreeError when the node is no leaf or
    // too small.
    engine::Rect Insert(const engine::Sprite& originSprite, NodeRef& node1, NodeRef& node2);

    // Frees a sprite leaf and merges upwards every node whose alternatives are all free again; a merge
    // drops what lies under the merged node, this leaf included. Throws BinTreeError on any other node.
    void SetIdle();

    // Makes this root, before its first split, keep an index of the idle leaves the search reaches.
    void IndexFreeLeaves(int maxSide);
    // The tree's index; null for a tree without one.
    const FreeLeafIndex* freeLeaves() const;

    // The padded size of a sprite: its rectangle's whole pixels plus the border on each side.
    static int PaddedWidth(const engine::Sprite& sprite);
    static int PaddedHeight(const engine::Sprite& sprite);

  private:
    friend class FreeLeafIndex;

    // A node made by a split of `from`, in its child arrays or in those of its strip `parent`.
    BinNode(Tree& tree, engine::Rect binArea, BinNode& from, BinNode& parent, int pattern, bool searched);
    // Ends every node of this root's tree, in storage order rather than subtree by subtree.
    void EndTree();

    FreeLeafIndex* index() const;
    void _SetIdle();
    Owner Child(const engine::Rect& area, int pattern, BinNode& parent, bool searched);
    // The search now reaches this subtree (its split's other alternative was dropped): files its idle
    // leaves.
    void MarkSearched();
    // Unfiles the idle leaves of a child array and drops it.
    void Drop(std::optional<Children>& children);
    void Unfile(const std::optional<Children>& children);

    bool searched_ = false;  // whether the placement search reaches this node
    int widthSlot_ = -1;     // where the index files this leaf; -1 when it does not
    int heightSlot_ = -1;
    std::uint32_t slot_ = 0;  // where the tree keeps the node (a root's maker keeps it)
};

}  // namespace render
