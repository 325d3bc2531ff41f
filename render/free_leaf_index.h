// FreeLeafIndex: the idle leaves of one atlas's bin tree that the placement search reaches, filed by
// width and by height, so a placement finds its best short side fit without walking the tree.
//
// The choice is the search's own: the leaf with the smallest leftover on its shorter side, then on its
// longer side, and among leaves equal in both the one the depth-first walk of the tree meets first.
// The tree keeps the index up to date (BinNode adds and removes its leaves as they change).
#pragma once

#include <cstddef>
#include <vector>

namespace render {

class BinNode;

class FreeLeafIndex {
  public:
    // For leaves no wider and no taller than maxSide.
    explicit FreeLeafIndex(int maxSide);

    // Files an idle leaf (again: a leaf filed already stays filed once).
    void Add(BinNode& leaf);
    // Takes a leaf out; one that is not filed is left alone.
    void Remove(BinNode& leaf);

    // The filed leaf that best short side fit chooses for width x height, or null when none holds it.
    BinNode* BestShortSideFit(int width, int height) const;

    std::size_t size() const { return size_; }

    // Whether the depth-first walk of the search meets a before b (both reached by it).
    static bool SearchedBefore(const BinNode& a, const BinNode& b);

  private:
    // The largest value of each slot, with a search for the first slot from a given one that reaches a
    // value.
    class MaxTree {
      public:
        explicit MaxTree(int slots);
        void Set(int slot, int value);
        int Get(int slot) const { return values_[leaves_ + static_cast<std::size_t>(slot)]; }
        // The first slot at or after `from` whose value is at least `value`; -1 when there is none.
        int FirstAtLeast(int from, int value) const;

      private:
        std::size_t leaves_;
        std::vector<int> values_;  // a binary tree in an array; the slots are its leaves
    };

    struct Entry {
        BinNode* leaf;
        int other;  // the leaf's other side
    };

    // The filed leaves by the length of one side.
    struct Side {
        explicit Side(int maxSide) : lists(static_cast<std::size_t>(maxSide) + 1), longest(maxSide + 1) {}
        std::vector<std::vector<Entry>> lists;
        MaxTree longest;  // for each length, the longest other side filed under it

        int Add(int length, BinNode* leaf, int other);
        // Takes out the entry at `slot` of the length's list; the entry moved into its place gets its slot
        // through `reslot`.
        template <class Reslot>
        void Remove(int length, int slot, Reslot reslot);
    };

    int maxSide_;
    Side byWidth_;
    Side byHeight_;
    std::size_t size_ = 0;
};

}  // namespace render
