// The fade of a cell's visibility layer: a frame-stepped routine that moves the value linearly to its
// target over 0.6 seconds of game time (the scaled time at the start of each frame).
#pragma once

#include <memory>

#include "engine/object.h"
#include "engine/routine.h"

namespace render {

inline constexpr double kVisibilityFadeSeconds = 0.6;

// Writes *value once a frame, from the first step (taken when the routine starts) on; the value holds
// the target from the first frame in which the fade time has passed and is set exactly to it on the
// frame after, when the routine ends. The routine stops quietly once the cell behind `cell` is gone.
engine::Routine FadeVisibility(std::shared_ptr<engine::detail::Liveness> cell, float* value, float targetVal);

}  // namespace render
