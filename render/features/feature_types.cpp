#include "render/features/feature_types.h"

#include "engine/graphics/renderer_feature.h"
#include "render/features/mask_render.h"
#include "render/features/second_mask_render.h"
#include "render/features/vandrel_light_render.h"

namespace render {

void RegisterFeatureTypes() {
    using engine::RendererFeatureData;
    engine::RendererFeatureTypes::Register(
        "MaskRender", [](const RendererFeatureData& d) { return MaskRender::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "SecondMaskRender", [](const RendererFeatureData& d) { return SecondMaskRender::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "VandrelLightRender", [](const RendererFeatureData& d) { return VandrelLightRender::FromData(d); });
}

}  // namespace render
