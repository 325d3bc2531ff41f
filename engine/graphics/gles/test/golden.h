// Pixel tests against golden PNGs: every compared image is written to the test output folder, and a
// failed comparison writes a diff image beside it (differing pixels red over a darkened copy).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/graphics/gles/rgba_image.h"

namespace engine::gles::testing {

// Where compared images and diff images go: test-output/gles under the working folder.
std::filesystem::path OutputFolder();

// The golden image of that name: engine/graphics/gles/test/golden/<name>.png in the source tree.
std::filesystem::path GoldenPath(const std::string& name);

// Passes when every channel of every pixel is within tolerance of the golden's and the sizes agree.
// With VANDREL_UPDATE_GOLDEN=1 in the environment, a missing golden is written from the image.
::testing::AssertionResult MatchesGolden(const RgbaImage& image, const std::string& name, int tolerance = 2);

// The same comparison between two images; on failure writes <name>.a.png, <name>.b.png and
// <name>.diff.png to the output folder.
::testing::AssertionResult ImagesMatch(const RgbaImage& a, const RgbaImage& b, const std::string& name,
                                       int tolerance = 2);

}  // namespace engine::gles::testing
