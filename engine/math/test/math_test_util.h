// Near-equality checks for the math tests: float results compared within a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine::testing {

// The tolerance is absolute and applies to each component, so large values need a wider eps. A NaN
// fails the comparison and is reported as a mismatch.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float eps = 1e-5f) {
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult Near(const glm::mat4& a, const glm::mat4& b, float eps = 1e-5f) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!(std::fabs(a[c][r] - b[c][r]) <= eps))
                return ::testing::AssertionFailure()
                       << "entry row " << r << " column " << c << ": " << a[c][r] << " vs " << b[c][r];
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Near(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f) {
    return Near(a.glm(), b.glm(), eps);
}

// The same rotation: q and −q both count.
inline ::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float eps = 1e-5f) {
    // For unit quaternions the dot product is the cosine of half the angle between them, and the
    // outer fabs folds −1 onto 1. Both inputs must be unit length. Near 1 the cosine is flat, so
    // an eps of 1e-5 admits about half a degree.
    if (std::fabs(std::fabs(Quaternion::Dot(a, b)) - 1.0f) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

}  // namespace engine::testing
