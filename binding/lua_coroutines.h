// Waiting Lua coroutines: a coroutine that waits for seconds or frames runs as a frame-stepped routine
// of a runner component, so it stops with that component (or when the runner stops its routines).
//
// The host side is the module "binding.coroutine_native" (resumeAfter(co, seconds, frames), stop(co));
// the binding layer's start script builds coroutine.start, coroutine.wait, coroutine.step and
// coroutine.stop on it. An error inside a resumed coroutine is logged with its traceback and ends it.
#pragma once

#include "binding/lua_state.h"
#include "engine/component.h"

namespace binding {

// The folder of the binding layer's scripts under the client's Lua folder, and its start script.
inline constexpr const char* kScriptFolder = "binding";
inline constexpr const char* kStartScript = "vandrel_binding.lua";
// The start script's text (binding/vandrel_binding.lua), built into the client.
extern const char kStartScriptText[];

void RegisterWaitingCoroutines(LuaState& state, engine::Component* runner);

// Runs the start script, the client's own copy: it is written against the native functions above, so a
// copy that a game's package or container may carry is never run in its place. Throws LuaError.
void StartState(LuaState& state);

}  // namespace binding
