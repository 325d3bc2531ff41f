// ScreenCapture: reads the frame drawn so far back from the screen into a texture, which is what a
// screenshot does at the end of a frame.
//
// The headless layer draws no screen, so its default has no frame and raises ScreenCaptureError; a
// graphics backend that replays frames (or a test) installs one that reads its pixels.
#pragma once

#include <memory>
#include <stdexcept>

#include "engine/graphics/texture.h"

namespace engine {

class ScreenCaptureError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScreenCapture {
  public:
    virtual ~ScreenCapture() = default;
    // Copies the screen's pixels in the rectangle (x, y from the bottom left) into the destination,
    // its pixel (0, 0) taking the rectangle's bottom-left pixel and its format deciding which channels
    // are kept. Throws ScreenCaptureError when there is no frame, or when the rectangle does not lie inside
    // both the screen and the destination.
    virtual void ReadPixels(int x, int y, int width, int height, Texture2D& destination) = 0;

    static std::shared_ptr<ScreenCapture> Get();
    // Null puts the default (no frame) back.
    static void Set(std::shared_ptr<ScreenCapture> capture);
};

// The check every capture makes before it copies: the rectangle lies inside a screen of screenWidth x
// screenHeight and inside the destination. Throws ScreenCaptureError naming what does not fit.
void CheckCaptureRect(int x, int y, int width, int height, int screenWidth, int screenHeight,
                      const Texture2D& destination);

}  // namespace engine
