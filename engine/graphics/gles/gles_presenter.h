// GlesPresenter: the GL backend as the client runs it: one device and replayer for the run, each
// frame replayed, and every Nth frame's screen written as a PNG named by its frame number.
#pragma once

#include <memory>
#include <string>

#include "engine/graphics/gles/gles_device.h"
#include "engine/graphics/gles/gles_replayer.h"
#include "engine/graphics/gles/replay_frame.h"

namespace engine::gles {

class GlesPresenter {
  public:
    struct Options {
        std::string screenshotFolder;  // empty: no screenshots
        long screenshotEvery = 1;      // every Nth frame (frame numbers divisible by N)
    };

    // Opens the device; throws GlesError naming what is missing. Creates the screenshot folder.
    explicit GlesPresenter(Options options);

    // Replays the frame; its errors and a failed screenshot go to the engine log.
    ReplayReport Present(const ReplayFrame& frame);

    // The file a frame's screenshot goes to: <folder>/frame_<number, six digits>.png.
    std::string ScreenshotPath(long frame) const;

    GlesDevice& device() { return *device_; }
    GlesReplayer& replayer() { return *replayer_; }
    int screenshotsWritten() const { return written_; }

  private:
    Options options_;
    std::unique_ptr<GlesDevice> device_;
    std::unique_ptr<GlesReplayer> replayer_;
    int written_ = 0;
};

}  // namespace engine::gles
