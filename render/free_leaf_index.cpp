#include "render/free_leaf_index.h"

#include <algorithm>
#include <climits>

#include "render/bin_node.h"

namespace render {

// ---- MaxTree ----

FreeLeafIndex::MaxTree::MaxTree(int slots) : leaves_(1) {
    while (leaves_ < static_cast<std::size_t>(slots)) leaves_ *= 2;
    values_.assign(2 * leaves_, 0);
}

void FreeLeafIndex::MaxTree::Set(int slot, int value) {
    std::size_t node = leaves_ + static_cast<std::size_t>(slot);
    values_[node] = value;
    // Up to the first ancestor whose largest value stays as it was.
    for (node /= 2; node >= 1; node /= 2) {
        const int largest = std::max(values_[2 * node], values_[2 * node + 1]);
        if (values_[node] == largest) break;
        values_[node] = largest;
    }
}

int FreeLeafIndex::MaxTree::FirstAtLeast(int from, int value) const {
    if (from < 0 || static_cast<std::size_t>(from) >= leaves_) return -1;
    std::size_t node = leaves_ + static_cast<std::size_t>(from);
    if (values_[node] >= value) return from;
    // Up while the node is a right child, then over to the next subtree on the right, until one of those
    // reaches the value; then down its leftmost branch that does.
    for (;;) {
        while (node > 1 && node % 2 == 1) node /= 2;
        if (node == 1) return -1;
        ++node;
        if (values_[node] >= value) break;
    }
    while (node < leaves_) node = values_[2 * node] >= value ? 2 * node : 2 * node + 1;
    return static_cast<int>(node - leaves_);
}

// ---- Side ----

int FreeLeafIndex::Side::Add(int length, BinNode* leaf, int other) {
    auto& list = lists[static_cast<std::size_t>(length)];
    list.push_back({leaf, other});
    if (other > longest.Get(length)) longest.Set(length, other);
    return static_cast<int>(list.size()) - 1;
}

template <class Reslot>
void FreeLeafIndex::Side::Remove(int length, int slot, Reslot reslot) {
    auto& list = lists[static_cast<std::size_t>(length)];
    const int other = list[static_cast<std::size_t>(slot)].other;
    list[static_cast<std::size_t>(slot)] = list.back();
    list.pop_back();
    if (static_cast<std::size_t>(slot) < list.size())
        reslot(*list[static_cast<std::size_t>(slot)].leaf, slot);
    if (other == longest.Get(length)) {
        int still = 0;
        for (const Entry& e : list) still = std::max(still, e.other);
        longest.Set(length, still);
    }
}

// ---- The index ----

namespace {
int WidthOf(const BinNode& leaf) {
    return static_cast<int>(leaf.BinArea.width);
}
int HeightOf(const BinNode& leaf) {
    return static_cast<int>(leaf.BinArea.height);
}
}  // namespace

FreeLeafIndex::FreeLeafIndex(int maxSide) : maxSide_(maxSide), byWidth_(maxSide), byHeight_(maxSide) {}

void FreeLeafIndex::Add(BinNode& leaf) {
    if (leaf.widthSlot_ >= 0) return;
    const int w = WidthOf(leaf), h = HeightOf(leaf);
    if (w < 1 || h < 1 || w > maxSide_ || h > maxSide_) return;
    leaf.widthSlot_ = byWidth_.Add(w, &leaf, h);
    leaf.heightSlot_ = byHeight_.Add(h, &leaf, w);
    ++size_;
}

void FreeLeafIndex::Remove(BinNode& leaf) {
    if (leaf.widthSlot_ < 0) return;
    byWidth_.Remove(WidthOf(leaf), leaf.widthSlot_,
                    [](BinNode& moved, int slot) { moved.widthSlot_ = slot; });
    byHeight_.Remove(HeightOf(leaf), leaf.heightSlot_,
                     [](BinNode& moved, int slot) { moved.heightSlot_ = slot; });
    leaf.widthSlot_ = leaf.heightSlot_ = -1;
    --size_;
}

BinNode* FreeLeafIndex::BestShortSideFit(int width, int height) const {
    if (width < 1 || height < 1 || width > maxSide_ || height > maxSide_) return nullptr;
    // The smallest short leftover s: a leaf of width `width + s` at least `height + s` high, or one of
    // height `height + s` at least `width + s` wide. Lengths are tried in the order of their leftover.
    int best = -1;
    int w = byWidth_.longest.FirstAtLeast(width, height);
    int h = byHeight_.longest.FirstAtLeast(height, width);
    while (w >= 0 || h >= 0) {
        const int sw = w >= 0 ? w - width : INT_MAX;
        const int sh = h >= 0 ? h - height : INT_MAX;
        if (sw <= sh) {
            if (byWidth_.longest.Get(w) >= height + sw) {
                best = sw;
                break;
            }
            w = byWidth_.longest.FirstAtLeast(w + 1, height);
        } else {
            if (byHeight_.longest.Get(h) >= width + sh) {
                best = sh;
                break;
            }
            h = byHeight_.longest.FirstAtLeast(h + 1, width);
        }
    }
    if (best < 0) return nullptr;

    // Every leaf with that short leftover; the smallest long leftover wins, the walk's order breaks ties.
    BinNode* chosen = nullptr;
    int chosenLong = INT_MAX;
    auto consider = [&](BinNode* leaf, int longSide) {
        if (longSide < chosenLong || (longSide == chosenLong && SearchedBefore(*leaf, *chosen))) {
            chosen = leaf;
            chosenLong = longSide;
        }
    };
    if (width + best <= maxSide_)
        for (const Entry& e : byWidth_.lists[static_cast<std::size_t>(width + best)])
            if (e.other >= height + best) consider(e.leaf, e.other - height);
    if (height + best <= maxSide_)
        for (const Entry& e : byHeight_.lists[static_cast<std::size_t>(height + best)])
            if (e.other >= width + best) consider(e.leaf, e.other - width);
    return chosen;
}

bool FreeLeafIndex::SearchedBefore(const BinNode& a, const BinNode& b) {
    if (&a == &b) return false;
    auto depth = [](const BinNode& node) {
        int d = 0;
        for (const BinNode* p = node.Parent.get(); p; p = p->Parent.get()) ++d;
        return d;
    };
    const BinNode* x = &a;
    const BinNode* y = &b;
    int dx = depth(a), dy = depth(b);
    // The ancestor of the deeper one at the other's depth; an ancestor comes before what lies under it.
    for (; dx > dy; --dx) x = x->Parent.get();
    for (; dy > dx; --dy) y = y->Parent.get();
    if (x == y) return &a == x;
    for (;;) {
        const BinNode* px = x->Parent.get();
        const BinNode* py = y->Parent.get();
        if (!px || !py) return false;  // different trees: no order
        if (px == py) {
            const auto& children = px->Children_Pattern1 ? *px->Children_Pattern1 : *px->Children_Pattern2;
            return children[0].get() == x;
        }
        x = px;
        y = py;
    }
}

}  // namespace render
