/*
 * Interpolates from the value found at the start, by elapsed time rather than by frame count.
 */
#include "render/features/visibility_fade.h"

#include <algorithm>

#include "engine/time.h"

namespace render {

engine::Routine FadeVisibility(std::shared_ptr<engine::detail::Liveness> cell, float* value,
                               float targetVal) {
    const double startTime = engine::Time::time();
    const float startVal = *value;
    double k = 0;
    while (k < 1) {
        // Fading 1 to 0, 0.15 s gives k = 0.25 and a value of 0.75.
        k = (engine::Time::time() - startTime) / kVisibilityFadeSeconds;
        *value = startVal + static_cast<float>(std::clamp(k, 0.0, 1.0)) * (targetVal - startVal);
        co_await engine::NextFrame{};
        // Checked after each resume, before *value is written again.
        if (!cell->alive) co_return;
    }
    *value = targetVal;
}

}  // namespace render
