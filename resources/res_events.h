// The events that unpacking, the digest check and downloads raise for the scripts, and how they reach
// the event bus.
//
// Only the main thread ever touches an event manager. An event raised on another thread waits in a
// relay of our own until the main thread hands it over: at the next event raised there, at the relay's
// per-frame step, or at DeliverRaisedEvents. The bus is looked up at each hand-over (the manager given
// to RouteEventsTo, watched through an engine::Ref, else the application's EventManager), so a manager
// that was destroyed while a job still raised events is never reached; its events are dropped.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>

namespace core {
class EventManager;
}  // namespace core

namespace res {

inline constexpr const char* kUnzipProgressEvent = "UNZIP_PROGRESS";
inline constexpr const char* kCheckManifestProgressEvent = "CHECK_CONFIGMD5_PROGRESS";
inline constexpr const char* kWriteFileErrorEvent = "WRITE_FILE_ERROR";

// Raises a text-keyed event from any thread. On the main thread it is delivered at once; a handler's
// error is logged and does not reach the code that raised the event.
void RaiseEvent(std::string_view name, std::any param);

// Runs call on the main thread: at once when called there, else queued in order with the events.
void PostToMainThread(std::function<void()> call);

// Main thread: hands over the events and calls that other threads have left so far, oldest first.
void DeliverRaisedEvents();

// Where the events go instead of the bus (tests); called on the raising thread. Null: the bus again.
using EventSink = std::function<void(const std::string& name, const std::any& param)>;
void SetEventSink(EventSink sink);
// Main thread: sends the events to this manager while it lives (null: the application's EventManager),
// and removes any sink.
void RouteEventsTo(core::EventManager* manager);
// Main thread: the manager the events go to now, or null.
core::EventManager* EventTarget();
// Main thread, where the operations that raise events start: makes sure that the relay is stepped each
// frame (a component on the application's "GameManager" object, else beside the target manager).
void EnsureEventRoute();

}  // namespace res
