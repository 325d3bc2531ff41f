// LocalNotificationService: local notifications through the application's plugin
// (com.game.notification.NotificationHelper), and the stored list "NotificationList" of every id ever
// scheduled (joined by "="), whose ids are all cancelled at start-up. No operation raises: a failure is
// written to the error log. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace platform {

class LocalNotificationService {
  public:
    static constexpr const char* kPluginClass = "com.game.notification.NotificationHelper";
    static constexpr const char* kListKey = "NotificationList";
    static constexpr char kSeparator = '=';

    // The shared instance, made on first use. Every instance behaves alike (they hold no state).
    static LocalNotificationService& Inst();

    // Cancels every id in the stored list.
    void Init();
    // Schedules the notification and adds its id to the list once. An id holding the list's separator
    // (it would split into other ids) or bytes that are not UTF-8 (the list could not be stored) is
    // refused: an error line, no plugin call.
    void CreateNotification(const std::string& id, int seconds, const std::string& content);
    // Cancels one notification; the list keeps the id.
    void CancelNotification(const std::string& id);
};

}  // namespace platform
