// The demo's render scene: a camera, the ground, a few boxes and the light objects of the light map,
// all from the package's bundle "render/demo.orvex3d", whose renderer data becomes the pipeline's
// renderer.
#pragma once

#include <string>

namespace app {

// The bundle's path below the package's asset data folder.
inline constexpr const char* kDemoRenderBundle = "render/demo.orvex3d";

// Builds the scene from the package's bundle; false (with the reason in the log) when the bundle is
// missing or lacks one of the assets.
bool BuildDemoScene(const std::string& packageFolder);

}  // namespace app
