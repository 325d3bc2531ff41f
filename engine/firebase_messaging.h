// FirebaseMessaging: the push-messaging SDK: handlers for incoming messages and new registration tokens
// (called on the SDK's own thread), the notification permission, the registration token, and topics.
// Adding a handler twice installs it twice; each id removes one installation.
//
// The desktop default has no push service: handlers are kept but never called, and every task faults
// with one error saying so.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/task.h"
#include "engine/text_map.h"

namespace engine {

struct FirebaseNotification {
    std::string title, body, bodyLocalizationKey, titleLocalizationKey;
};

struct FirebaseMessage {
    std::optional<FirebaseNotification> notification;
    std::string from;
    std::optional<std::string> link;
    TextMap data;
};

class FirebaseMessaging {
  public:
    using MessageHandler = std::function<void(const FirebaseMessage&)>;
    using TokenHandler = std::function<void(const std::string& token)>;

    virtual ~FirebaseMessaging() = default;
    virtual int AddMessageReceived(MessageHandler handler) = 0;
    virtual void RemoveMessageReceived(int id) = 0;
    virtual int AddTokenReceived(TokenHandler handler) = 0;
    virtual void RemoveTokenReceived(int id) = 0;
    virtual Task<> RequestPermissionAsync() = 0;
    virtual Task<std::string> GetTokenAsync() = 0;
    virtual Task<> SubscribeAsync(const std::string& topic) = 0;
    virtual Task<> UnsubscribeAsync(const std::string& topic) = 0;

    static std::shared_ptr<FirebaseMessaging> Get();
    static void Set(std::shared_ptr<FirebaseMessaging> sdk);
};

}  // namespace engine
