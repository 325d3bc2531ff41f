// PushMessageManager: the scripts' side of push messaging: initialise (handlers, permission, token
// fetch), remove the handlers, subscribe and unsubscribe topics, and the registration token of the last
// successful fetch. Init runs on a thread-pool thread at start-up and on the main thread from scripts;
// the token is read and written under a lock and never logged.
#pragma once

#include <functional>
#include <string>

#include "platform/shared_value.h"

namespace platform {

class PushMessageManager {
  public:
    static std::string Token();
    static void SetToken(std::string token);

    // Logs "ChannelInit", initialises messaging, then fetches the token: its answer is handled on the
    // main thread when called there, else on the thread that completes the fetch.
    static void Init();
    static void Destroy();
    // The callback (may be empty) gets true when the SDK completed the call; on the main thread.
    static void Subscribe(const std::string& topic, std::function<void(bool)> callback);
    static void Unsubscribe(const std::string& topic, std::function<void(bool)> callback);

  private:
    static void FetchToken();
    static inline SharedValue<std::string> token_;
};

}  // namespace platform
