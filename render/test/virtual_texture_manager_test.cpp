// The sprite atlas: placement in the bin tree and its two split alternatives, the copies and their edge
// border, the frame begin (completion, upload, releases), merging back, refusals, re-entrant callbacks
// and the manager's end.
#include "render/virtual_texture_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include "render/copy_texture_jobs.h"
#include "render/test/atlas_fixture.h"

namespace render::testing {
namespace {

using VTM = VirtualTextureManager;

Rect R(float x, float y, float w, float h) {
    return Rect(x, y, w, h);
}

// The placement search done the plain way, as the reference for the atlas's index: walk the tree depth
// first (a split that keeps both alternatives in its first), skipping nodes too small for w x h, and take
// the best short side fit among the idle leaves met; on a full tie the first one met.
struct WalkedFit {
    BinNode* leaf = nullptr;
    int shortSide = INT_MAX;
    int longSide = INT_MAX;
};

void Walk(BinNode& node, int w, int h, WalkedFit& fit) {
    if (node.BinArea.width < static_cast<float>(w) || node.BinArea.height < static_cast<float>(h)) return;
    if (node.IsIdleLeaf()) {
        const int across = static_cast<int>(node.BinArea.width) - w;
        const int up = static_cast<int>(node.BinArea.height) - h;
        const int shortSide = std::min(across, up), longSide = std::max(across, up);
        if (shortSide < fit.shortSide || (shortSide == fit.shortSide && longSide < fit.longSide))
            fit = {&node, shortSide, longSide};
        return;
    }
    const auto& children = node.Children_Pattern1 ? node.Children_Pattern1 : node.Children_Pattern2;
    if (!children) return;
    for (const auto& child : *children)
        if (child) Walk(*child, w, h, fit);
}

// Every idle leaf the search can reach, whatever its size.
std::size_t ReachableIdleLeaves(const BinNode& node) {
    if (node.IsIdleLeaf()) return 1;
    const auto& children = node.Children_Pattern1 ? node.Children_Pattern1 : node.Children_Pattern2;
    std::size_t n = 0;
    if (children)
        for (const auto& child : *children)
            if (child) n += ReachableIdleLeaves(*child);
    return n;
}

// The index of a tree agrees with the walk: the same leaf for w x h, and as many leaves filed as the
// walk reaches.
void ExpectIndexAgreesWithWalk(BinNode& root, int w, int h) {
    WalkedFit fit;
    Walk(root, w, h, fit);
    ASSERT_NE(root.freeLeaves(), nullptr);
    EXPECT_EQ(root.freeLeaves()->BestShortSideFit(w, h), fit.leaf) << w << " x " << h;
    EXPECT_EQ(root.freeLeaves()->size(), ReachableIdleLeaves(root));
}

// ---- Placement and the tree ----

TEST_F(AtlasTest, WorkedExampleGivesTheStatedTreeAndRectangles) {
    auto first = VTM::Insert(SourceSprite(100, 50));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(VTM::TextureAtlasesCount(), 1);
    ASSERT_EQ(VTM::Roots().size(), 1u);
    const auto root = VTM::Roots()[0];
    EXPECT_EQ(root->BinArea, R(0, 0, 2048, 2048));
    EXPECT_EQ(first->rect(), R(1, 1, 100, 50));
    EXPECT_EQ(first->texture(), root->Atlas);
    EXPECT_EQ(VTM::AtlasCount(root->Atlas), 1);

    // Both alternatives, as the split builds them.
    ASSERT_TRUE(root->Children_Pattern1 && root->Children_Pattern2);
    const auto& p1 = *root->Children_Pattern1;
    const auto& p2 = *root->Children_Pattern2;
    EXPECT_EQ(p1[0]->BinArea, R(0, 0, 2048, 52));
    EXPECT_EQ((*p1[0]->Children_Pattern1)[0]->BinArea, R(0, 0, 102, 52));
    EXPECT_EQ((*p1[0]->Children_Pattern1)[1]->BinArea, R(102, 0, 1946, 52));
    EXPECT_EQ(p1[1]->BinArea, R(0, 52, 2048, 1996));
    EXPECT_EQ(p2[0]->BinArea, R(0, 0, 102, 2048));
    EXPECT_EQ((*p2[0]->Children_Pattern1)[0]->BinArea, R(0, 0, 102, 52));
    EXPECT_EQ((*p2[0]->Children_Pattern1)[1]->BinArea, R(0, 52, 102, 1996));
    EXPECT_EQ(p2[1]->BinArea, R(102, 0, 1946, 2048));
    EXPECT_FALSE(p2[0]->Children_Pattern2) << "a strip keeps its entries in the first array";
    for (const auto* node : {p1[0].get(), p1[1].get(), p2[0].get(), p2[1].get()}) {
        EXPECT_EQ(node->SplitFromBin.lock(), root);
        EXPECT_EQ(node->Parent.lock(), root);
    }
    EXPECT_EQ(p2[1]->Pattern, 2);
    EXPECT_EQ((*p2[0]->Children_Pattern1)[1]->Parent.lock(), p2[0]);
    EXPECT_EQ((*p2[0]->Children_Pattern1)[1]->SplitFromBin.lock(), root);
    EXPECT_EQ(VTM::LeafOf(first, 1), (*p1[0]->Children_Pattern1)[0]);
    EXPECT_EQ(VTM::LeafOf(first, 2), (*p2[0]->Children_Pattern1)[0]);
    EXPECT_EQ(root->SpliteSprite, first);

    // The second takes (102, 0, 1946, 52), short leftover 0 against 1944, and commits the root.
    auto second = VTM::Insert(SourceSprite(100, 50, TextureFormat::RGBA32, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->rect(), R(103, 1, 100, 50));
    EXPECT_EQ(second->texture(), root->Atlas);
    EXPECT_EQ(VTM::AtlasCount(root->Atlas), 2);
    EXPECT_EQ(VTM::TextureAtlasesCount(), 1);
    EXPECT_FALSE(root->Children_Pattern2) << "the second alternative is dropped";
    EXPECT_EQ(root->SpliteSprite, nullptr);
    EXPECT_EQ(VTM::LeafOf(first, 2), nullptr);
    EXPECT_NE(VTM::LeafOf(first, 1), nullptr);
    EXPECT_EQ(VTM::LeafOf(second, 1)->BinArea, R(102, 0, 102, 52));
}

TEST_F(AtlasTest, TheAtlasSpriteKeepsThePivotPointScaleAndBorder) {
    auto source = Sprite::Create(SourceTexture(40, 20), R(0, 0, 40, 20), {0.25f, 0.75f}, 32, 0,
                                 engine::SpriteMeshType::Tight, {1, 2, 3, 4});
    auto sprite = VTM::Insert(source);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->pivot(), source->pivot());
    EXPECT_EQ(sprite->pixelsPerUnit(), 32);
    EXPECT_EQ(sprite->border(), source->border());
    EXPECT_EQ(sprite->extrude(), 1u);
    EXPECT_EQ(sprite->meshType(), engine::SpriteMeshType::FullRect);
    const auto& atlas = *sprite->texture();
    EXPECT_EQ(atlas.width(), 2048);
    EXPECT_EQ(atlas.format(), TextureFormat::RGBA32);
    EXPECT_EQ(atlas.mipmapCount(), 1);
    EXPECT_FALSE(atlas.linear());
}

TEST_F(AtlasTest, SizeLimitsOfOneAtlas) {
    // 2046 fills an empty atlas exactly: no remainder node in either alternative.
    auto full = VTM::Insert(SourceSprite(2046, 2046));
    ASSERT_NE(full, nullptr);
    const auto root = VTM::Roots()[0];
    EXPECT_EQ((*root->Children_Pattern1)[1], nullptr);
    EXPECT_EQ((*(*root->Children_Pattern1)[0]->Children_Pattern1)[1], nullptr);
    EXPECT_EQ((*root->Children_Pattern2)[1], nullptr);
    EXPECT_EQ((*(*root->Children_Pattern2)[0]->Children_Pattern1)[1], nullptr);
    // Nothing more fits there: the next sprite makes a second atlas.
    auto small = VTM::Insert(SourceSprite(1, 1));
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small->texture(), full->texture());
    EXPECT_EQ(VTM::TextureAtlasesCount(), 2);

    for (auto [w, h] : {std::pair{2047, 10}, std::pair{10, 2047}, std::pair{2047, 2047}}) {
        EXPECT_EQ(VTM::Insert(SourceSprite(w, h)), nullptr) << w << "x" << h;
        EXPECT_EQ(VTM::TextureAtlasesCount(), 2) << "no atlas is made for " << w << "x" << h;
    }
}

TEST_F(AtlasTest, RemaindersOfSevenGetNoNodeAndOfEightDo) {
    struct Case {
        int w, h;
        bool beside, above;
    };
    // The padded size is 2 more; 2048 - 2041 = 7, 2048 - 2040 = 8.
    for (const Case c : {Case{2039, 100, false, true}, Case{2038, 100, true, true},
                         Case{100, 2039, true, false}, Case{100, 2038, true, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto sprite = VTM::Insert(SourceSprite(c.w, c.h));
        ASSERT_NE(sprite, nullptr);
        ASSERT_EQ(VTM::Roots().size(), 1u);
        const auto root = VTM::Roots()[0];
        const auto& strip1 = (*root->Children_Pattern1)[0];
        const auto& strip2 = (*root->Children_Pattern2)[0];
        EXPECT_EQ((*strip1->Children_Pattern1)[1] != nullptr, c.beside);
        EXPECT_EQ((*root->Children_Pattern2)[1] != nullptr, c.beside);
        EXPECT_EQ((*root->Children_Pattern1)[1] != nullptr, c.above);
        EXPECT_EQ((*strip2->Children_Pattern1)[1] != nullptr, c.above);
        if (c.w == 2038) {
            EXPECT_EQ((*strip1->Children_Pattern1)[1]->BinArea.width, 8);
        }
        VTM::RecycleNode(sprite);
        Frame();
    }
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
}

TEST_F(AtlasTest, TheFirstAtlasWithRoomTakesTheSpriteEvenWhenALaterOneFitsTighter) {
    auto a = VTM::Insert(SourceSprite(2046, 600));   // leaves 1446 rows in the first atlas
    auto b = VTM::Insert(SourceSprite(2046, 1500));  // too tall for that: a second atlas with 546 rows
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->texture(), b->texture());
    auto c = VTM::Insert(SourceSprite(100, 500));  // leftover 944 in the first, 44 in the second
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->texture(), a->texture());
    EXPECT_EQ(VTM::AtlasCount(a->texture()), 2);
    EXPECT_EQ(VTM::AtlasCount(b->texture()), 1);
}

TEST_F(AtlasTest, TheTreeRefusesBrokenRulesWithItsFixedTexts) {
    auto atlas = std::make_shared<Texture2D>(8, 8);
    auto sprite = SourceSprite(20, 20);
    NodeRef node1, node2;
    const auto message = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const BinTreeError& e) {
            return e.what();
        }
        return "no error";
    };
    auto small = std::make_shared<BinNode>(atlas, R(0, 0, 21, 40));
    EXPECT_EQ(message([&] { small->Insert(*sprite, node1, node2); }),
              "Illegal Insert: Try to insert size larger than bin size");
    auto node = std::make_shared<BinNode>(atlas, R(0, 0, 100, 100));
    EXPECT_EQ(message([&] { node->SetIdle(); }), "SetIdle on Non-SpriteLeaf") << "an idle leaf";
    EXPECT_EQ(node->Insert(*sprite, node1, node2), R(0, 0, 22, 22));
    EXPECT_EQ(message([&] { node->Insert(*sprite, node1, node2); }),
              "Illegal Insert: Try to insert into non-leaf node");
    EXPECT_EQ(message([&] { node->SetIdle(); }), "SetIdle on Non-SpriteLeaf") << "a split node";
}

// A placement into the second alternative of a split (the manager never makes one, the tree allows it)
// drops the first alternative, and the search then reaches the second's leaves.
TEST_F(AtlasTest, TheIndexFollowsASplitCommittedToItsSecondAlternative) {
    auto atlas = std::make_shared<Texture2D>(8, 8);
    auto root = std::make_shared<BinNode>(atlas, R(0, 0, 256, 256));
    root->IndexFreeLeaves(256);
    ExpectIndexAgreesWithWalk(*root, 10, 10);
    auto first = SourceSprite(30, 20);
    NodeRef node1, node2;
    root->Insert(*first, node1, node2);
    node1->TexArea = node2->TexArea = first;
    ExpectIndexAgreesWithWalk(*root, 10, 10);
    EXPECT_EQ(root->freeLeaves()->size(), 2u) << "beside and above the first cell";

    // Into the second alternative's remainder beside the column.
    auto beside2 = (*root->Children_Pattern2)[1];
    auto second = SourceSprite(40, 40);
    NodeRef cell1, cell2;
    beside2->Insert(*second, cell1, cell2);
    cell1->TexArea = cell2->TexArea = second;
    ASSERT_FALSE(root->Children_Pattern1);
    for (const auto& [w, h] : {std::pair{10, 10}, {34, 200}, {200, 34}, {254, 8}, {300, 3}})
        ExpectIndexAgreesWithWalk(*root, w, h);

    // Freeing both sprites merges everything back into the root, the one leaf filed.
    node2->SetIdle();
    cell1->SetIdle();
    cell2->SetIdle();
    EXPECT_TRUE(root->IsIdleLeaf());
    ExpectIndexAgreesWithWalk(*root, 256, 256);
    EXPECT_EQ(root->freeLeaves()->size(), 1u);
}

// A tree that goes ends every node it still holds once, wherever placements and merges left them, and
// lets go of the placed sprites, which stay their callers'.
TEST_F(AtlasTest, DroppingATreeEndsEachOfItsNodesOnceAndKeepsTheCallersSprites) {
    auto atlas = std::make_shared<Texture2D>(8, 8);
    auto root = std::make_shared<BinNode>(atlas, R(0, 0, 1024, 1024));
    std::vector<std::shared_ptr<Sprite>> placed;
    std::vector<NodeRef> cells;
    BinNode* into = root.get();
    for (int i = 0; i < 300; ++i) {
        auto sprite = SourceSprite(10 + i % 7, 12 + i % 5);
        if (into->BinArea.width < BinNode::PaddedWidth(*sprite) ||
            into->BinArea.height < BinNode::PaddedHeight(*sprite))
            break;
        NodeRef node1, node2;
        into->Insert(*sprite, node1, node2);
        node1->TexArea = node2->TexArea = sprite;
        // Go on above the cell while there is room, else beside it: the next placement commits this split
        // to its first alternative.
        auto above = (*into->Children_Pattern1)[1];
        auto beside = (*(*into->Children_Pattern1)[0]->Children_Pattern1)[1];
        placed.push_back(sprite);
        cells.push_back(node1);
        if (!above && !beside) break;
        into = above ? above.get() : beside.get();
    }
    ASSERT_GT(placed.size(), 50u);
    // Free every third sprite: their slots are taken again by nothing, between nodes still held.
    for (std::size_t i = 0; i < cells.size(); i += 3) cells[i]->SetIdle();
    cells.clear();
    root.reset();
    for (const auto& sprite : placed) EXPECT_EQ(sprite.use_count(), 1);
}

// ---- Copies ----

TEST_F(AtlasTest, CopiesRepeatTheEdgeAroundTheImageInBothFormats) {
    for (auto format : {TextureFormat::RGBA32, TextureFormat::RGB24}) {
        SCOPED_TRACE(engine::TextureFormatName(format));
        auto source = SourceSprite(2, 2, format, 5);
        bool completed = false;
        auto sprite = VTM::Insert(source, [&] { completed = true; });
        ASSERT_NE(sprite, nullptr);
        EXPECT_FALSE(completed) << "the copy reports at the next frame begin";
        Frame();
        EXPECT_TRUE(completed);
        std::string why;
        EXPECT_TRUE(CellHoldsSource(*sprite, *source->texture(), &why)) << why;
        // The 4x4 cell's corners repeat the source's corners.
        const auto& atlas = sprite->texture()->GetRawTextureData();
        const int cx = static_cast<int>(sprite->rect().x) - 1, cy = static_cast<int>(sprite->rect().y) - 1;
        const auto at = [&](int x, int y) {
            return &atlas[static_cast<std::size_t>(((cx + x) + (cy + y) * 2048) * 4)];
        };
        EXPECT_EQ(at(0, 0)[0], SourceByte(5, 0, 0, 0));
        EXPECT_EQ(at(3, 3)[1], SourceByte(5, 1, 1, 1));
        EXPECT_EQ(at(0, 3)[2], SourceByte(5, 0, 1, 2));
        EXPECT_EQ(at(3, 0)[0], SourceByte(5, 1, 0, 0));
        if (format == TextureFormat::RGB24) {
            EXPECT_EQ(at(2, 1)[3], 255);
        }
        VTM::RecycleNode(sprite);
        Frame();
    }
}

TEST(CopyTextureJobs, ABatchCopiesWhatItsItemsCopyOneByOne) {
    const int ws = 13, hs = 5, row = 40;
    auto source = SourceTexture(ws, hs);
    for (int batch : {1, 3, ws + 2, 2 * (ws + 2) + 5, (ws + 2) * (hs + 2)}) {
        SCOPED_TRACE(batch);
        auto one = std::make_shared<std::vector<std::uint8_t>>(row * 20 * 4, 0);
        auto ranged = std::make_shared<std::vector<std::uint8_t>>(row * 20 * 4, 0);
        CopyTextureRGBA job{1, source->SharedRawTextureData(), one, 4, 6, row, ws, hs};
        const int items = (ws + 2) * (hs + 2);
        for (int i = 0; i < items; ++i) job.Execute(i);
        job.sprite = ranged;
        for (int begin = 0; begin < items; begin += batch)
            job.ExecuteRange(begin, std::min(items, begin + batch));
        EXPECT_EQ(*one, *ranged);
    }
}

// ---- The frame begin ----

TEST_F(AtlasTest, EachChangedAtlasIsUploadedOnceWithoutMipmaps) {
    std::vector<int> done;
    auto a = VTM::Insert(SourceSprite(30, 30, TextureFormat::RGBA32, 1), [&] { done.push_back(1); });
    auto b = VTM::Insert(SourceSprite(20, 40, TextureFormat::RGB24, 2), [&] { done.push_back(2); });
    auto c = VTM::Insert(SourceSprite(50, 10, TextureFormat::RGBA32, 3), [&] { done.push_back(3); });
    ASSERT_EQ(a->texture(), c->texture());
    const auto& atlas = a->texture();
    EXPECT_EQ(atlas->uploadCount(), 0);
    Frame();
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(atlas->uploadCount(), 1);
    EXPECT_FALSE(atlas->lastUploadUpdatedMipmaps());
    EXPECT_EQ(*atlas->uploadedPixels(), atlas->GetRawTextureData());
    Frame();
    EXPECT_EQ(atlas->uploadCount(), 1) << "an atlas nothing was placed in is not uploaded again";
    EXPECT_EQ(VTM::PendingCopies(), 0);
}

TEST_F(AtlasTest, ReleasingTheOnlySpriteMergesTheTreeAndDestroysTheAtlas) {
    auto sprite = VTM::Insert(SourceSprite(100, 50));
    const auto root = VTM::Roots()[0];
    const auto atlas = root->Atlas;
    Frame();
    int released = 0;
    VTM::RecycleNode(sprite, [&] { ++released; });
    EXPECT_EQ(VTM::TextureAtlasesCount(), 1) << "releases wait for the frame begin";
    Frame();
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(root->IsIdleLeaf()) << "both leaves freed, the split merged back up to the root";
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
    EXPECT_TRUE(VTM::Roots().empty());
    EXPECT_TRUE(atlas->destroyed());
    EXPECT_EQ(VTM::LeafOf(sprite, 1), nullptr);
    EXPECT_EQ(VTM::LeafOf(sprite, 2), nullptr);
}

TEST_F(AtlasTest, ReleasesMergeOnlyWhenEverythingUnderANodeIsFree) {
    auto a = VTM::Insert(SourceSprite(100, 50, TextureFormat::RGBA32, 1));
    auto b = VTM::Insert(SourceSprite(100, 50, TextureFormat::RGBA32, 2));  // commits the root
    auto c = VTM::Insert(SourceSprite(30, 30, TextureFormat::RGBA32, 3));
    const auto root = VTM::Roots()[0];
    Frame();
    VTM::RecycleNode(a);
    Frame();
    EXPECT_FALSE(root->IsLeaf());
    EXPECT_EQ(VTM::AtlasCount(root->Atlas), 2);
    // The freed cell is placed into again.
    auto again = VTM::Insert(SourceSprite(100, 50, TextureFormat::RGBA32, 4));
    EXPECT_EQ(again->rect(), R(1, 1, 100, 50));
    VTM::RecycleNode(b);
    VTM::RecycleNode(c);
    VTM::RecycleNode(again);
    Frame();
    EXPECT_TRUE(root->IsIdleLeaf());
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
}

TEST_F(AtlasTest, QueueingTwiceKeepsTheFirstCallbackAndCancellingReleasesNothing) {
    auto a = VTM::Insert(SourceSprite(10, 10, TextureFormat::RGBA32, 1));
    auto b = VTM::Insert(SourceSprite(10, 10, TextureFormat::RGBA32, 2));
    std::vector<std::string> calls;
    VTM::RecycleNode(a, [&] { calls.push_back("first"); });
    VTM::RecycleNode(a, [&] { calls.push_back("second"); });
    VTM::RecycleNode(b, [&] { calls.push_back("b"); });
    VTM::CancelRecycleNode(b);
    EXPECT_FALSE(VTM::IsReleaseQueued(b));
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_NE(VTM::LeafOf(b, 1), nullptr);
    EXPECT_EQ(VTM::AtlasCount(b->texture()), 1);
    // After the cancel, b can be queued again.
    VTM::RecycleNode(b, [&] { calls.push_back("b again"); });
    Frame();
    EXPECT_EQ(calls.back(), "b again");
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
}

TEST_F(AtlasTest, APlacementReleasedInTheSameFrameCompletesUploadsThenReleases) {
    std::vector<std::string> order;
    auto sprite = VTM::Insert(SourceSprite(16, 16), [&] { order.push_back("complete"); });
    const auto atlas = sprite->texture();
    VTM::RecycleNode(sprite, [&] {
        order.push_back("release after " + std::to_string(atlas->uploadCount()) + " upload");
    });
    Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"complete", "release after 1 upload"}));
    EXPECT_TRUE(atlas->destroyed());
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
}

TEST_F(AtlasTest, AReleaseOfASpriteTheAtlasDoesNotHoldOnlyCallsItsCallback) {
    auto stranger = SourceSprite(10, 10);
    auto placed = VTM::Insert(SourceSprite(10, 10));
    int calls = 0;
    VTM::RecycleNode(stranger, [&] { ++calls; });
    Frame();
    VTM::RecycleNode(placed);
    Frame();
    VTM::RecycleNode(placed, [&] { ++calls; });  // already released
    Frame();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
}

// A mapped leaf that lost its sprite behind the tree's back breaks the tree's rules: the release frees
// the other leaf and then raises the fixed text for this one, which stays mapped and raises again.
TEST_F(AtlasTest, AReleaseMeetingAMappedLeafWithoutItsSpriteRaisesItsFixedText) {
    auto sprite = VTM::Insert(SourceSprite(100, 50));
    const auto root = VTM::Roots()[0];
    VTM::LeafOf(sprite, 2)->TexArea.reset();
    int calls = 0;
    for (int release = 1; release <= 2; ++release) {
        VTM::RecycleNode(sprite, [&] { ++calls; });
        Frame();
        const auto errors = Messages(engine::LogType::Exception);
        ASSERT_EQ(errors.size(), static_cast<std::size_t>(release));
        EXPECT_NE(errors.back().find("SetIdle on Non-SpriteLeaf"), std::string::npos) << errors.back();
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(VTM::LeafOf(sprite, 1), nullptr);
        ASSERT_NE(VTM::LeafOf(sprite, 2), nullptr);
        EXPECT_TRUE(VTM::LeafOf(sprite, 2)->IsIdleLeaf());
        EXPECT_EQ(VTM::AtlasCount(root->Atlas), 0);
    }
    EXPECT_TRUE((*root->Children_Pattern1)[0]->IsIdleLeaf()) << "the freed strip merged";
    EXPECT_FALSE(root->IsLeaf()) << "the column still holds the mapped leaf";
}

// ---- Refusals ----

TEST_F(AtlasTest, SpritesThatCannotBeCopiedSafelyAreRefusedWithoutAnAtlas) {
    struct Case {
        const char* what;
        std::function<SpritePtr()> make;
    };
    const std::vector<Case> cases = {
        {"null", [] { return SpritePtr(); }},
        {"part of its texture",
         [] {
             return Sprite::Create(SourceTexture(20, 20), R(2, 2, 10, 10), {0.5f, 0.5f});
         }},
        {"unreadable",
         [] {
             auto s = SourceSprite(8, 8);
             s->texture()->Apply(false, /*makeNoLongerReadable=*/true);
             return s;
         }},
        {"destroyed texture",
         [] {
             auto s = SourceSprite(8, 8, TextureFormat::RGB24);
             s->texture()->Destroy();
             return s;
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VTM::Insert(c.make(), [] { FAIL() << "no completion for a refused sprite"; }), nullptr)
            << c.what;
        EXPECT_EQ(VTM::TextureAtlasesCount(), 0) << c.what;
        EXPECT_TRUE(VTM::Roots().empty()) << c.what;
    }
    Frame();
}

TEST_F(AtlasTest, AnotherFormatGetsACellButNoCopyAndNoCompletion) {
    auto source = SourceSprite(8, 8, TextureFormat::Alpha8);
    bool completed = false;
    auto sprite = VTM::Insert(source, [&] { completed = true; });
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->rect(), R(1, 1, 8, 8));
    EXPECT_EQ(VTM::AtlasCount(sprite->texture()), 1);
    EXPECT_EQ(VTM::PendingCopies(), 0);
    Frame();
    EXPECT_FALSE(completed);
    EXPECT_EQ(sprite->texture()->uploadCount(), 1) << "the new atlas is uploaded all the same";
    EXPECT_EQ(sprite->texture()->GetRawTextureData()[(1 + 1 * 2048) * 4 + 3], 0);
}

// ---- Callbacks that call back in, or throw ----

TEST_F(AtlasTest, CallbacksMayInsertQueueAndCancelAndAThrowingOneStopsNothing) {
    std::vector<std::string> calls;
    SpritePtr fromCallback, second;
    auto first = VTM::Insert(SourceSprite(10, 10, TextureFormat::RGBA32, 1), [&] {
        calls.push_back("first");
        fromCallback =
            VTM::Insert(SourceSprite(12, 12, TextureFormat::RGBA32, 2), [&] { calls.push_back("inner"); });
        throw std::runtime_error("completion callback failed");
    });
    second = VTM::Insert(SourceSprite(10, 10, TextureFormat::RGBA32, 3), [&] {
        calls.push_back("second");
        VTM::RecycleNode(first, [&] {
            calls.push_back("first released");
            VTM::RecycleNode(second, [&] { calls.push_back("second released"); });
            throw std::runtime_error("release callback failed");
        });
    });
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first released"}));
    EXPECT_EQ(Messages(engine::LogType::Exception).size(), 2u);
    ASSERT_NE(fromCallback, nullptr);
    const auto atlas = second->texture();
    EXPECT_EQ(atlas->uploadCount(), 1);
    std::string why;
    EXPECT_TRUE(CellHoldsSource(*fromCallback, *SourceTexture(12, 12, TextureFormat::RGBA32, 2), &why))
        << "a copy placed by a callback is finished before the upload reads the atlas: " << why;
    EXPECT_TRUE(VTM::IsReleaseQueued(second)) << "queued by a release callback: for the next frame begin";

    Frame();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"first", "second", "first released", "inner", "second released"}));
    EXPECT_EQ(atlas->uploadCount(), 2);
    EXPECT_EQ(VTM::AtlasCount(atlas), 1);
}

// ---- The manager's end ----

TEST_F(AtlasTest, DestroyWaitsForCopiesInFlightAndForgetsEveryTable) {
    std::vector<SpritePtr> sprites;
    int callbacks = 0;
    for (int i = 0; i < 40; ++i)
        sprites.push_back(
            VTM::Insert(SourceSprite(300, 300, TextureFormat::RGBA32, i), [&] { ++callbacks; }));
    VTM::RecycleNode(sprites[0], [&] { ++callbacks; });
    const auto atlases = VTM::TextureAtlasesCount();
    EXPECT_GT(atlases, 1);
    std::vector<std::shared_ptr<Texture2D>> textures;
    for (const auto& root : VTM::Roots()) textures.push_back(root->Atlas);

    player->DestroyNow(manager.get());
    EXPECT_EQ(callbacks, 0) << "neither completion nor release callbacks run at the end";
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
    EXPECT_TRUE(VTM::Roots().empty());
    EXPECT_EQ(VTM::PendingCopies(), 0);
    for (const auto& t : textures) EXPECT_TRUE(t->destroyed());
    EXPECT_EQ(VTM::LeafOf(sprites[1], 1), nullptr);
    Frame();
    EXPECT_EQ(callbacks, 0) << "the frame begin is unhooked";

    // A new manager knows none of the old sprites: releasing one only calls back and makes no count.
    manager = host->AddComponent<VirtualTextureManager>();
    VTM::RecycleNode(sprites[2], [&] { ++callbacks; });
    Frame();
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
}

// Setting the manager up again starts with no atlas: the old trees go, and so does what placed sprites
// map to in them, so releasing one of those only calls back.
TEST_F(AtlasTest, ASecondSetUpForgetsTheSpritesOfTheTreesItDrops) {
    auto old = VTM::Insert(SourceSprite(10, 10));
    Frame();
    engine::Ref<VirtualTextureManager> second = host->AddComponent<VirtualTextureManager>();
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
    EXPECT_EQ(VTM::LeafOf(old, 1), nullptr);
    int calls = 0;
    VTM::RecycleNode(old, [&] { ++calls; });
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
    player->DestroyNow(second.get());
}

TEST_F(AtlasTest, ACopyKeepsItsBuffersWhenTheTexturesAreDestroyedMeanwhile) {
    auto source = SourceSprite(256, 256);
    const auto expected = SourceTexture(256, 256);
    // What a copy job holds outlives the texture's own pixels.
    auto held = source->texture()->SharedRawTextureData();
    auto sprite = VTM::Insert(source);
    source->texture()->Destroy();  // while the copy may still read it
    EXPECT_TRUE(source->texture()->GetRawTextureData().empty());
    EXPECT_EQ(*held, expected->GetRawTextureData());
    Frame();
    std::string why;
    EXPECT_TRUE(CellHoldsSource(*sprite, *expected, &why)) << why;

    // A caller that destroys an atlas through its sprite: the copy into it still lands in memory it
    // holds, and the frame begin reports it without uploading the destroyed atlas.
    bool completed = false;
    auto other = VTM::Insert(SourceSprite(512, 512, TextureFormat::RGBA32, 9), [&] { completed = true; });
    ASSERT_EQ(other->texture(), sprite->texture());
    other->texture()->Destroy();
    Frame();
    EXPECT_TRUE(completed);
    EXPECT_EQ(other->texture()->uploadedPixels(), nullptr);
}

// ---- Many placements and releases with copies in flight ----

// Live cells of an atlas never overlap, each atlas's count is its live sprites, and every sprite whose
// copy completed shows its source, over random placements and releases.
TEST_F(AtlasTest, RandomPlacementsAndReleasesKeepTheTreeSoundThreaded) {
    std::mt19937 random(1234);
    struct Live {
        SpritePtr sprite;
        std::shared_ptr<Texture2D> source;
        bool complete = false;
    };
    std::vector<std::shared_ptr<Live>> live;
    int seed = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const int inserts = std::uniform_int_distribution<int>(20, 80)(random);
        for (int i = 0; i < inserts; ++i) {
            const bool big = std::uniform_int_distribution<int>(0, 19)(random) == 0;
            const int w = big ? std::uniform_int_distribution<int>(300, 900)(random)
                              : std::uniform_int_distribution<int>(1, 90)(random);
            const int h = big ? std::uniform_int_distribution<int>(300, 900)(random)
                              : std::uniform_int_distribution<int>(1, 90)(random);
            const auto format = i % 3 == 0 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
            auto entry = std::make_shared<Live>();
            auto source = SourceSprite(w, h, format, ++seed);
            entry->source = source->texture();
            // The leaf the plain walk picks in the first atlas that has one.
            BinNode* expected = nullptr;
            for (const auto& root : VTM::Roots()) {
                ExpectIndexAgreesWithWalk(*root, w + 2, h + 2);
                WalkedFit fit;
                Walk(*root, w + 2, h + 2, fit);
                if ((expected = fit.leaf)) break;
            }
            entry->sprite = VTM::Insert(source, [entry] { entry->complete = true; });
            ASSERT_NE(entry->sprite, nullptr);
            // The sprite's cell lies in the strip its leaf was split into.
            const auto split = VTM::LeafOf(entry->sprite, 1)->Parent.lock()->Parent.lock();
            if (expected)
                ASSERT_EQ(split.get(), expected);
            else
                ASSERT_EQ(split, VTM::Roots().back());
            live.push_back(entry);
        }
        // Release about a third, some of them placed this very frame.
        std::shuffle(live.begin(), live.end(), random);
        const std::size_t keep = live.size() * 2 / 3;
        for (std::size_t i = keep; i < live.size(); ++i) VTM::RecycleNode(live[i]->sprite);
        if (frame % 5 == 4 && keep > 0) VTM::CancelRecycleNode(live[keep]->sprite);
        Frame();
        std::erase_if(live, [&](const auto& e) { return !VTM::LeafOf(e->sprite, 1); });

        std::map<const Texture2D*, int> counts;
        std::map<const Texture2D*, std::vector<Rect>> cells;
        for (const auto& e : live) {
            ASSERT_TRUE(e->complete);
            const Rect r = e->sprite->rect();
            const Rect cell(r.x - 1, r.y - 1, r.width + 2, r.height + 2);
            ASSERT_GE(cell.x, 0);
            ASSERT_GE(cell.y, 0);
            ASSERT_LE(cell.xMax(), 2048);
            ASSERT_LE(cell.yMax(), 2048);
            for (const Rect& other : cells[e->sprite->texture().get()]) ASSERT_FALSE(cell.Overlaps(other));
            cells[e->sprite->texture().get()].push_back(cell);
            ++counts[e->sprite->texture().get()];
            ASSERT_EQ(VTM::LeafOf(e->sprite, 1)->TexArea, e->sprite);
        }
        ASSERT_EQ(static_cast<std::size_t>(VTM::TextureAtlasesCount()), counts.size());
        for (const auto& root : VTM::Roots())
            ASSERT_EQ(VTM::AtlasCount(root->Atlas), counts[root->Atlas.get()]);
        // Pixels of a sample (a later copy must not have written over an earlier cell).
        for (std::size_t i = 0; i < live.size(); i += 7) {
            std::string why;
            ASSERT_TRUE(CellHoldsSource(*live[i]->sprite, *live[i]->source, &why)) << why;
        }
    }
    for (const auto& e : live) VTM::RecycleNode(e->sprite);
    Frame();
    EXPECT_EQ(VTM::TextureAtlasesCount(), 0);
}

}  // namespace
}  // namespace render::testing
