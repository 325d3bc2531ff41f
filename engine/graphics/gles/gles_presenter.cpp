/*
 * Ties the device and the replayer together for a whole run, replaying frames and saving the
 * screen of the chosen ones. The device is made first and, as the earlier member, destroyed last,
 * because the replayer deletes GL objects in its context.
 */
#include "engine/graphics/gles/gles_presenter.h"

#include <cstdio>
#include <filesystem>

#include "engine/graphics/gles/rgba_image.h"
#include "engine/log.h"

namespace engine::gles {

GlesPresenter::GlesPresenter(Options options) : options_(std::move(options)) {
    // Present takes a remainder by this number, so zero must not get through.
    if (options_.screenshotEvery < 1) options_.screenshotEvery = 1;
    if (!options_.screenshotFolder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.screenshotFolder, ec);
        if (!std::filesystem::is_directory(options_.screenshotFolder, ec))
            throw GlesError("cannot make the screenshot folder " + options_.screenshotFolder);
    }
    device_ = std::make_unique<GlesDevice>();
    replayer_ = std::make_unique<GlesReplayer>(*device_);
}

std::string GlesPresenter::ScreenshotPath(long frame) const {
    char name[32];
    // Frame 42 gives frame_000042.png; numbers beyond six digits simply widen the name.
    std::snprintf(name, sizeof name, "frame_%06ld.png", frame);
    return (std::filesystem::path(options_.screenshotFolder) / name).string();
}

ReplayReport GlesPresenter::Present(const ReplayFrame& frame) {
    ReplayReport report = replayer_->Replay(frame);
    for (const auto& error : report.errors) Debug::LogError("GL replay: " + error);
    if (!options_.screenshotFolder.empty() && frame.frame % options_.screenshotEvery == 0) {
        try {
            // The screen keeps its pixels after Replay returns, which is what lets it be read
            // here.
            WritePng(ScreenshotPath(frame.frame), replayer_->ReadBack(TargetRef::Screen()));
            ++written_;
        } catch (const GlesError& e) {
            Debug::LogError(std::string("screenshot: ") + e.what());
        }
    }
    return report;
}

}  // namespace engine::gles
