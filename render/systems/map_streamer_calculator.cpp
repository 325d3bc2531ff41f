/*
 * Works out which ground blocks a camera sees and keeps the answer in one shared array. A call
 * checks its arguments, has MakeJob turn the camera into four ground points and one matrix, runs
 * IsSeen for each block in parallel, and copies the job's own array into the shared one. Result
 * creates the shared array on demand, so the code here reaches it through that function.
 */
#include "render/systems/map_streamer_calculator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/graphics/camera.h"
#include "engine/job_handle.h"
#include "engine/math/quaternion.h"
#include "engine/transform.h"

namespace render {
namespace {

using engine::Vector3;
using engine::Vector4;

std::shared_ptr<BoolArray>& Result() {
    static std::shared_ptr<BoolArray> result;
    if (!result) result = std::make_shared<BoolArray>(100);
    return result;
}

bool Holds(const Vector3& hit, float x0, float x1, float z0, float z1) {
    return x0 <= hit.x && hit.x <= x1 && z0 <= hit.z && hit.z <= z1;
}

bool InView(const engine::Matrix4x4& m, float x, float z) {
    const Vector4 c = m * Vector4(x, 0, z, 1);
    const float nx = c.x / c.w, ny = c.y / c.w;
    return -1 <= nx && nx <= 1 && -1 <= ny && ny <= 1;
}

}  // namespace

bool CalculateBlockVisibility::IsSeen(int index) const {
    // With xLen = 5 and blockSize = 10, index 7 gives a = 1 and b = 2, so x runs from 10 to 20 and
    // z from 20 to 30.
    const int a = index / xLen, b = index % xLen;
    const float x0 = static_cast<float>(a) * blockSize, x1 = static_cast<float>(a + 1) * blockSize;
    const float z0 = static_cast<float>(b) * blockSize, z1 = static_cast<float>(b + 1) * blockSize;
    // Catches a block that fills the view so that none of its corners show: the view's own corners
    // then land inside it. The corner test below catches small blocks lying wholly within the
    // view.
    if (Holds(frustumOnGroundHitPoint_0, x0, x1, z0, z1) ||
        Holds(frustumOnGroundHitPoint_1, x0, x1, z0, z1) ||
        Holds(frustumOnGroundHitPoint_2, x0, x1, z0, z1) || Holds(frustumOnGroundHitPoint_3, x0, x1, z0, z1))
        return true;
    const auto& m = WorldToViewPortSpaceTransform;
    return InView(m, x0, z0) || InView(m, x0, z1) || InView(m, x1, z0) || InView(m, x1, z1);
}

CalculateBlockVisibility MapStreamerCalculator::MakeJob(const engine::Camera& mapCamera, int xLen, int yLen,
                                                        float blockSize) {
    CalculateBlockVisibility job;
    job.xLen = xLen;
    job.zLen = yLen;
    job.blockSize = blockSize;
    const Vector3 p = mapCamera.transform()->position();
    const engine::Quaternion rotation = mapCamera.transform()->rotation();
    // Half the view's height at depth 1: a field of view of 90 degrees gives t = 1, and an aspect
    // of 2 then puts the corner rays at x = ±2, y = ±1.
    const float t = std::tan(mapCamera.fieldOfView * engine::kDeg2Rad * 0.5f);
    const float s = mapCamera.aspect();
    const Vector3 directions[4] = {{t * s, t, 1}, {t * s, -t, 1}, {-t * s, t, 1}, {-t * s, -t, 1}};
    Vector3* hits[4] = {&job.frustumOnGroundHitPoint_0, &job.frustumOnGroundHitPoint_1,
                        &job.frustumOnGroundHitPoint_2, &job.frustumOnGroundHitPoint_3};
    for (int i = 0; i < 4; ++i) {
        // From height 10 with d.y = -0.5 the factor is -20, so the point is p + 20 × d, at height
        // 0.
        const Vector3 d = rotation * directions[i];
        // No guard for d.y = 0: the point is then infinite or NaN and fails every test.
        *hits[i] = p - d * (p.y / d.y);
    }
    job.WorldToViewPortSpaceTransform = mapCamera.projectionMatrix() * mapCamera.worldToCameraMatrix();
    return job;
}

std::shared_ptr<BoolArray> MapStreamerCalculator::DoCalculateMapBlockVisibility(engine::Camera* mapCamera,
                                                                                int xLen, int yLen,
                                                                                float blockSize) {
    if (!mapCamera) throw std::invalid_argument("DoCalculateMapBlockVisibility: mapCamera is nil");
    std::shared_ptr<BoolArray>& result = Result();
    if (xLen <= 0 || yLen <= 0 || !(blockSize > 0) || !std::isfinite(blockSize)) return result;
    // Multiplied in 64 bits, as 65536 × 65536 would overflow an int before the limit is tested.
    const std::int64_t count = static_cast<std::int64_t>(xLen) * yLen;
    if (count > kMaxBlocks)
        throw std::invalid_argument("DoCalculateMapBlockVisibility: " + std::to_string(count) +
                                    " blocks are more than the " + std::to_string(kMaxBlocks) + " allowed");
    const int n = static_cast<int>(count);
    CalculateBlockVisibility job = MakeJob(*mapCamera, xLen, yLen, blockSize);
    job.blockVisibility = engine::NativeArray<bool>(n);
    engine::ScheduleParallelFor(job, n, 1).Complete();
    if (result->Length() < static_cast<std::size_t>(n)) {
        // The old entries are not carried over, since n exceeds the old length and the copy below
        // overwrites them all. From 100 entries, 150 blocks give 200 and 250 give 250. A holder of
        // the old array keeps it, without later results.
        auto grown = std::make_shared<BoolArray>(std::max<std::size_t>(2 * result->Length(), n));
        result = std::move(grown);
    }
    std::memcpy(result->values.data(), job.blockVisibility.data(), static_cast<std::size_t>(n));
    job.blockVisibility.Dispose();
    return result;
}

const std::shared_ptr<BoolArray>& MapStreamerCalculator::blockVisibilityResult() {
    return Result();
}

void MapStreamerCalculator::Reset() {
    Result().reset();
}

}  // namespace render
