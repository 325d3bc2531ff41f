#include "binding/frame_beats.h"

#include "engine/time.h"

namespace binding {

void FrameBeats::Update() {
    if (!state_) return;
    state_->ReleasePending();
    state_->Call("UpdateBeat", engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
}

void FrameBeats::LateUpdate() {
    if (state_) state_->Call("LateUpdateBeat");
}

void FrameBeats::FixedUpdate() {
    if (state_) state_->Call("FixedUpdateBeat", engine::Time::fixedDeltaTime());
}

}  // namespace binding
