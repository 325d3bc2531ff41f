// GlesScreenCapture: screenshots of the GL backend. A read copies the screen as the replayer last drew
// it, so a read at the end of a frame sees that frame once the frame has been presented.
#pragma once

#include "engine/graphics/gles/gles_replayer.h"
#include "engine/screen_capture.h"

namespace engine::gles {

class GlesScreenCapture : public ScreenCapture {
  public:
    // The replayer must outlive the capture (or the capture be uninstalled first).
    explicit GlesScreenCapture(GlesReplayer& replayer) : replayer_(replayer) {}

    void ReadPixels(int x, int y, int width, int height, Texture2D& destination) override;

  private:
    GlesReplayer& replayer_;
};

}  // namespace engine::gles
