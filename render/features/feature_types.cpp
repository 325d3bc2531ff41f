#include "render/features/feature_types.h"

#include "engine/graphics/renderer_feature.h"
#include "render/features/bokeh_blur.h"
#include "render/features/kawase_blur.h"
#include "render/features/kawase_blur_with_mask.h"
#include "render/features/mask_render.h"
#include "render/features/mirror_reflection_render.h"
#include "render/features/out_border.h"
#include "render/features/outline_render.h"
#include "render/features/path_line_render.h"
#include "render/features/render_normal_to_screen_space.h"
#include "render/features/second_mask_render.h"
#include "render/features/vandrel_light_render.h"

namespace render {

void RegisterFeatureTypes() {
    using engine::RendererFeatureData;
    engine::RendererFeatureTypes::Register(
        "OutlineRender", [](const RendererFeatureData& d) { return OutlineRender::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "PathLineRender", [](const RendererFeatureData& d) { return PathLineRender::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "OutBorder", [](const RendererFeatureData& d) { return OutBorder::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "BokehBlur", [](const RendererFeatureData& d) { return BokehBlur::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "KawaseBlur", [](const RendererFeatureData& d) { return KawaseBlur::FromData(d); });
    engine::RendererFeatureTypes::Register(
        "KawaseBlurWithMask", [](const RendererFeatureData& d) { return KawaseBlurWithMask::FromData(d); });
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
