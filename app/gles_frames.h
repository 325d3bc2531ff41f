// GlesFrames: the GL backend hooked into the frame loop: each frame's record is replayed at the render
// step, and screenshots read the replayed screen, while a GlesFrames is alive.
#pragma once

#include "engine/graphics/gles/frame_translator.h"
#include "engine/graphics/gles/gles_presenter.h"

namespace app {

class GlesFrames {
  public:
    // The presenter must outlive this object.
    explicit GlesFrames(engine::gles::GlesPresenter& presenter);
    // Removes the hook and puts the headless screen capture (no frame) back.
    ~GlesFrames();
    GlesFrames(const GlesFrames&) = delete;
    GlesFrames& operator=(const GlesFrames&) = delete;

  private:
    engine::gles::GlesPresenter& presenter_;
    engine::gles::FrameTranslator translator_;
    int hook_ = 0;
};

}  // namespace app
