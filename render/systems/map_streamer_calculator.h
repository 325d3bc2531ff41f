// MapStreamerCalculator: which square blocks of a ground map (the plane y = 0) a camera sees, one
// parallel job over all blocks per call.
//
// Block i has column a = i / xLen along world x and row b = i % xLen along world z, and covers
// [a, a + 1] × blockSize in x and [b, b + 1] × blockSize in z. A block is seen when one of the four
// points where the view's corner rays meet the ground lies in it (edges included), or when one of its
// corners projects into the view (−1..1 in x and y after the division by w; neither w's sign nor depth
// is tested). A comparison with NaN fails, so a corner ray parallel to the ground never counts.
//
// Every call returns the same class-wide array (100 entries at first, grown to max(2 × length, n) when
// a call needs more, never shrunk); entries from n on keep what earlier calls left there.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/native_array.h"
#include "render/systems/bool_array.h"

namespace engine {
class Camera;
}

namespace render {

// The job: entry i of blockVisibility tells whether block i is seen.
struct CalculateBlockVisibility {
    int xLen = 0;
    int zLen = 0;
    float blockSize = 0;
    engine::Vector3 frustumOnGroundHitPoint_0;
    engine::Vector3 frustumOnGroundHitPoint_1;
    engine::Vector3 frustumOnGroundHitPoint_2;
    engine::Vector3 frustumOnGroundHitPoint_3;
    engine::Matrix4x4 WorldToViewPortSpaceTransform;
    engine::NativeArray<bool> blockVisibility;

    void Execute(int index) const { blockVisibility.data()[index] = IsSeen(index); }
    bool IsSeen(int index) const;
};

class MapStreamerCalculator {
  public:
    // More blocks than this in one call are refused before anything is allocated.
    static constexpr std::int64_t kMaxBlocks = 16'000'000;

    // Throws std::invalid_argument for a null camera and for more than kMaxBlocks blocks. Lengths of
    // zero or below, or a block size that is not a positive finite number, return the array unchanged.
    static std::shared_ptr<BoolArray> DoCalculateMapBlockVisibility(engine::Camera* mapCamera, int xLen,
                                                                    int yLen, float blockSize);

    // The job as a call sets it up for the camera (hit points and matrix), without its array.
    static CalculateBlockVisibility MakeJob(const engine::Camera& mapCamera, int xLen, int yLen,
                                            float blockSize);

    // The shared result array; made with 100 entries on first use.
    static const std::shared_ptr<BoolArray>& blockVisibilityResult();
    // Back to the first-use state (tests).
    static void Reset();
};

}  // namespace render
