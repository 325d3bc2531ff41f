/*
 * Schedules and cancels notifications through the Java plugin and remembers scheduled ids in one
 * PlayerPrefs string. CreateNotification appends to that string, and Init splits it at the next
 * start to cancel each id. The ids are joined without escaping, which is why an id containing the
 * separator is refused up front.
 */
#include "platform/local_notification_service.h"

#include <exception>
#include <vector>

#include "engine/java_bridge.h"
#include "engine/log.h"
#include "engine/player_prefs.h"

namespace platform {
namespace {

// The list's pieces, empty ones kept; an empty list has none.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> pieces;
    if (list.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = list.find(LocalNotificationService::kSeparator, start);
        // "a==b" gives "a", "" and "b", and a trailing separator gives a last empty piece.
        pieces.push_back(list.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return pieces;
}

}  // namespace

LocalNotificationService& LocalNotificationService::Inst() {
    static LocalNotificationService instance;
    return instance;
}

void LocalNotificationService::Init() {
    // CancelNotification catches its own exceptions, so one failing id does not stop the rest. The
    // list is not cleared, so the same ids are cancelled again at the next Init.
    for (const std::string& id : Split(engine::PlayerPrefs::GetString(kListKey, "")))
        if (!id.empty()) CancelNotification(id);
}

void LocalNotificationService::CreateNotification(const std::string& id, int seconds,
                                                  const std::string& content) {
    if (id.find(kSeparator) != std::string::npos) {
        engine::Debug::LogError("CreateNotification: the notification id \"" + id + "\" holds '" +
                                std::string(1, kSeparator) + "', which separates the stored ids; refused");
        return;
    }
    if (!engine::PlayerPrefs::IsStorableText(id)) {
        // Its bytes are not repeated: they are no text either.
        engine::Debug::LogError(
            "CreateNotification: a notification id that is not UTF-8 text cannot be stored; refused");
        return;
    }
    try {
        // The plugin is called before the list is touched: if it throws, the id is not added.
        engine::JavaClass(kPluginClass).CallStatic("createNotification", {id, seconds, content});
        const std::string list = engine::PlayerPrefs::GetString(kListKey, "");
        const std::vector<std::string> pieces = Split(list);
        for (const std::string& piece : pieces) {
            // Whole pieces are compared, not substrings, so "1" is still added to a list holding
            // only "10".
            if (piece == id) {
                engine::PlayerPrefs::SetString(kListKey, list);
                return;
            }
        }
        // The first id is stored alone, as a leading separator would produce an empty piece.
        engine::PlayerPrefs::SetString(kListKey, pieces.empty() ? id : list + kSeparator + id);
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
}

void LocalNotificationService::CancelNotification(const std::string& id) {
    try {
        engine::JavaClass(kPluginClass).CallStatic("cancelNotification", {id});
    } catch (const std::exception& e) {
        engine::Debug::LogError(e.what());
    }
}

}  // namespace platform
