// Messages to named objects: SendMessage(objectName, method, text) reaches the handlers that components
// of that object registered under the method's name (Component::RegisterMessage).
//
// On the main thread the message is delivered at once. From any other thread it is queued and delivered
// at the start of the next frame, on the main thread.
#pragma once

#include <functional>
#include <string>

namespace engine {

// True when at least one handler ran (always true when queued from another thread). A missing object or
// method is logged as a warning.
bool SendMessage(const std::string& objectName, const std::string& method, const std::string& text);

// Queues the work for the main thread, from any thread (the main thread too): it runs at the start of
// the next frame, in queue order with the messages. An exception that leaves it is logged.
void RunOnMainThread(std::function<void()> work);

}  // namespace engine
