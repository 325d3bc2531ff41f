// Layer masks: which of the 32 object layers a camera or a renderer list selects, and the separate
// rendering-layer mask that renderers carry for the pipeline's own filters.
#pragma once

#include <cstdint>

namespace engine {

struct LayerMask {
    static constexpr int kLayerCount = 32;

    std::uint32_t value = 0;

    static constexpr LayerMask Nothing() { return {0u}; }
    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    // The mask of one layer; empty for a layer out of 0..31.
    static constexpr LayerMask Layer(int layer) {
        return {layer >= 0 && layer < kLayerCount ? 1u << layer : 0u};
    }
    constexpr bool Contains(int layer) const { return (value & Layer(layer).value) != 0; }

    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return {a.value | b.value}; }
    friend constexpr bool operator==(LayerMask, LayerMask) = default;
};

// A renderer's rendering layers: 32 bits, independent of the object layer; a renderer is drawn by a list
// whose rendering-layer filter shares a bit with it. New renderers are on the first rendering layer.
struct RenderingLayerMask {
    static constexpr std::uint32_t kDefault = 1u;
    static constexpr std::uint32_t kEverything = 0xFFFFFFFFu;
};

}  // namespace engine
