// The render subsystem's renderer-feature types, registered by name so renderer data can name them.
#pragma once

namespace render {

// Registers "MaskRender", "SecondMaskRender", "VandrelLightRender", "MirrorReflectionRender" and
// "RenderNormalToScreenSpace"; also the outline, path-line, border and blur features under their class
// names. A second call changes nothing.
void RegisterFeatureTypes();

}  // namespace render
