// Carries progress calls of the unpack jobs to the main thread, for callbacks that may only run there
// (a script's function: the Lua state belongs to the main thread).
//
// Called on a job thread, the wrapped callback only queues its value; the unpacker raises
// "UNZIP_PROGRESS" right after each progress call, and when the event bus delivers that event on the
// main thread, the queued calls run there, in order. Called on the main thread, it runs at once.
#pragma once

#include <functional>

namespace frame {
class EventManager;
}  // namespace frame

namespace res {

std::function<void(float)> OnMainThread(frame::EventManager& events, std::function<void(float)> callback);

}  // namespace res
