// The frame-beat component: calls the scripts' per-frame beats on the Lua state it was handed.
//
// Each frame "UpdateBeat" (deltaTime, unscaledDeltaTime), late in the frame "LateUpdateBeat" (), each
// physics step "FixedUpdateBeat" (fixedDeltaTime); a beat the scripts do not define is skipped. An
// error in a beat ends only that callback (the engine logs it).
#pragma once

#include "binding/lua_state.h"
#include "engine/component.h"

namespace binding {

class FrameBeats : public engine::Component {
  public:
    void SetState(LuaState* state) { state_ = state; }
    LuaState* state() const { return state_; }
    // Stops calling into the state (before it is disposed).
    void Shutdown() { state_ = nullptr; }

    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override { Shutdown(); }

  private:
    LuaState* state_ = nullptr;
};

}  // namespace binding
