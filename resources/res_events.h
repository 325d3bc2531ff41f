// The events that unpacking, the digest check and downloads raise for the scripts.
#pragma once

#include <any>
#include <functional>
#include <string>
#include <string_view>

namespace frame {
class EventManager;
}  // namespace frame

namespace res {

inline constexpr const char* kUnzipProgressEvent = "UNZIP_PROGRESS";
inline constexpr const char* kCheckManifestProgressEvent = "CHECK_CONFIGMD5_PROGRESS";
inline constexpr const char* kWriteFileErrorEvent = "WRITE_FILE_ERROR";

// Raises a text-keyed event from any thread; the event bus hands it to the main thread.
void RaiseEvent(std::string_view name, std::any param);

// Where the events go; until the event bus is wired in, a host-side sink (tests set one).
using EventSink = std::function<void(const std::string& name, const std::any& param)>;
void SetEventSink(EventSink sink);
// Sends the events to the event bus (null: nowhere). The manager must outlive the routing.
void RouteEventsTo(frame::EventManager* manager);
// On the main thread, where the operations that raise events start: routes the events to the
// application's event bus unless a route or sink is already installed.
void EnsureEventRoute();

}  // namespace res
