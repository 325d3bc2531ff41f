// The pass tags of ordinary unlit and forward-lit shaders, which the render subsystem's passes draw
// when they draw objects as the pipeline's own opaque pass does: the default unlit tag, the forward tag
// and the forward-only tag, in that order.
#pragma once

#include <vector>

#include "engine/graphics/shader_ids.h"

namespace render {

inline std::vector<engine::ShaderTagId> OrdinaryPassTags() {
    return {engine::PassTags::DefaultUnlit(), engine::PassTags::Forward(), engine::PassTags::ForwardOnly()};
}

}  // namespace render
