// The render subsystem's renderer-feature types, registered by name so renderer data can name them.
#pragma once

namespace render {

// Registers "MaskRender", "SecondMaskRender" and "VandrelLightRender"; a second call changes nothing.
// Also the outline, path-line, border and blur features under their class names.
void RegisterFeatureTypes();

}  // namespace render
