#include "app/gles_frames.h"

#include <memory>

#include "engine/graphics/gles/gles_screen_capture.h"
#include "engine/graphics/render_pipeline.h"
#include "engine/render_hooks.h"
#include "engine/screen.h"
#include "engine/screen_capture.h"
#include "engine/time.h"

namespace app {
namespace {

// This frame's record in the replay's form, after the screen is cleared (a screen no camera draws
// into shows black).
engine::gles::ReplayFrame CurrentFrame(engine::gles::FrameTranslator& translator) {
    engine::gles::ReplayFrame frame = translator.Translate(engine::RenderPipeline::lastFrame(),
                                                           engine::Screen::width(), engine::Screen::height());
    frame.frame = engine::Time::frameCount();
    frame.commands.insert(
        frame.commands.begin(),
        {engine::gles::replay::SetTarget{engine::gles::TargetRef::Screen()}, engine::gles::replay::Clear{}});
    return frame;
}

}  // namespace

GlesFrames::GlesFrames(engine::gles::GlesPresenter& presenter) : presenter_(presenter) {
    // The render step runs before the end-of-frame routines, so a screenshot taken there reads this
    // frame's pixels.
    hook_ = engine::RenderHooks::AddRender([this] { presenter_.Present(CurrentFrame(translator_)); });
    engine::ScreenCapture::Set(std::make_shared<engine::gles::GlesScreenCapture>(presenter_.replayer()));
}

GlesFrames::~GlesFrames() {
    engine::ScreenCapture::Set(nullptr);
    engine::RenderHooks::Remove(hook_);
}

}  // namespace app
