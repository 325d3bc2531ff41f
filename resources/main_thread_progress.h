// Carries progress calls of the unpack jobs to the main thread, for callbacks that may only run there
// (a script's function: the Lua state belongs to the main thread).
//
// Called on a job thread, the wrapped callback only queues its value in the event relay
// (res_events.h), in order with the events the job raises; the main thread runs the queued calls when
// it hands those events over. Called on the main thread, it runs at once.
#pragma once

#include <functional>

namespace res {

std::function<void(float)> OnMainThread(std::function<void(float)> callback);

}  // namespace res
