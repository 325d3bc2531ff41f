// The render subsystem's renderer-feature types, registered by name so renderer data can name them.
#pragma once

namespace render {

// Registers "MaskRender", "SecondMaskRender", "VandrelLightRender", "MirrorReflectionRender" and
// "RenderNormalToScreenSpace"; a second call changes nothing.
void RegisterFeatureTypes();

}  // namespace render
