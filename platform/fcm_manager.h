// FcmManager: the glue to the push-messaging SDK: its message and token handlers, the notification
// permission, topics, and the report of an ended task. Handlers run on the SDK's own thread; permission
// and topic answers are handled on the main thread. The tokens are never logged.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/firebase_messaging.h"
#include "engine/task.h"
#include "platform/shared_value.h"

namespace platform {

class FcmManager {
  public:
    // The token from the SDK's token handler; "" until one arrives. Read and written under a lock.
    static std::string Token();
    static void SetToken(std::string token);

    // Installs both handlers (once more on every call), then asks for the notification permission.
    static void InitializeFirebase();
    // Removes every installed copy of both handlers.
    static void Destroy();
    // The answer goes to the callback (when given) on the main thread: true when the task completed.
    static void SubscribeAsync(const std::string& topic, std::function<void(bool)> callback);
    static void UnsubscribeAsync(const std::string& topic, std::function<void(bool)> callback);

    static void OnMessageReceived(const engine::FirebaseMessage& message);
    static void OnTokenReceived(const std::string& token);

    // Logs how the task ended under the name; true only when it completed.
    template <class T>
    static bool LogTaskCompletion(const engine::Task<T>& task, const std::string& name) {
        return LogTaskEnd(task.Status(), task.FlattenedErrors(), name);
    }

  private:
    static bool LogTaskEnd(engine::TaskStatus status, const std::vector<engine::TaskError>& errors,
                           const std::string& name);
    static void Topic(const std::string& name, engine::Task<> task, std::function<void(bool)> callback);

    static inline SharedValue<std::string> token_;
    static inline std::mutex mutex_;  // the handler ids
    static inline std::vector<int> messageHandlers_, tokenHandlers_;
};

}  // namespace platform
