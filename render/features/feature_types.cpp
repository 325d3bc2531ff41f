/*
 * Ties each feature name to a small factory that hands the renderer-data entry to the matching
 * class's FromData. The data can then pick a feature by its text alone, without the engine knowing
 * these classes.
 */
#include "render/features/feature_types.h"

#include "engine/graphics/renderer_feature.h"
#include "render/features/mask_render.h"
#include "render/features/mirror_reflection_render.h"
#include "render/features/render_normal_to_screen_space.h"
#include "render/features/second_mask_render.h"
#include "render/features/vandrel_light_render.h"

namespace render {

void RegisterFeatureTypes() {
    using engine::RendererFeatureData;
    // The factories capture nothing, so they hold no state that could go stale after this function
    // returns.
    engine::RendererFeatureTypes::Register(
        "MaskRender", [](const RendererFeatureData& d) { return MaskRender::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "SecondMaskRender", [](const RendererFeatureData& d) { return SecondMaskRender::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "VandrelLightRender", [](const RendererFeatureData& d) { return VandrelLightRender::FromData(d); });
    engine::RendererFeatureTypes::Register("MirrorReflectionRender", [](const RendererFeatureData& d) {
        return MirrorReflectionRender::FromData(d);
    });
    engine::RendererFeatureTypes::Register("RenderNormalToScreenSpace", [](const RendererFeatureData& d) {
        return RenderNormalToScreenSpace::FromData(d);
    });
}

}  // namespace render
