// The desktop defaults of the push, analytics and dependency-check SDKs.
#include <map>
#include <mutex>

#include "engine/firebase_analytics.h"
#include "engine/firebase_app.h"
#include "engine/firebase_messaging.h"
#include "engine/service_slot.h"

namespace engine {

// Gives the enumerator's own spelling; a value outside the enumeration, such as one cast from an
// integer, gives "Unknown".
const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "Unknown";
}

namespace {

class DesktopFirebaseApp : public FirebaseApp {
  public:
    Task<DependencyStatus> CheckAndFixDependenciesAsync() override {
        // The task has already ended when it is returned, so a caller has nothing to wait for.
        return CompletedTask(DependencyStatus::Available);
    }
    void DefaultInstance() override {}
};

// Keeps handlers in two maps that share one id counter, with one mutex over all three. An id is
// therefore unique across both kinds: if a message handler gets 1 and a token handler then gets 2,
// RemoveMessageReceived(2) removes nothing.
class DesktopFirebaseMessaging : public FirebaseMessaging {
  public:
    int AddMessageReceived(MessageHandler handler) override {
        std::lock_guard lock(mutex_);
        // The counter rises before use, so the first id is 1 and 0 can stand for "no handler" in a
        // caller. The same handler added again gets a new id and its own entry.
        messages_[++last_] = std::move(handler);
        // Read while the lock is still held; after it, another thread's addition could have
        // changed last_.
        return last_;
    }
    void RemoveMessageReceived(int id) override {
        std::lock_guard lock(mutex_);
        // Erasing an id that is absent or already removed does nothing.
        messages_.erase(id);
    }
    int AddTokenReceived(TokenHandler handler) override {
        std::lock_guard lock(mutex_);
        tokens_[++last_] = std::move(handler);
        return last_;
    }
    void RemoveTokenReceived(int id) override {
        std::lock_guard lock(mutex_);
        tokens_.erase(id);
    }
    Task<> RequestPermissionAsync() override { return Unavailable<NoResult>(); }
    Task<std::string> GetTokenAsync() override { return Unavailable<std::string>(); }
    Task<> SubscribeAsync(const std::string&) override { return Unavailable<NoResult>(); }
    Task<> UnsubscribeAsync(const std::string&) override { return Unavailable<NoResult>(); }

  private:
    // Builds the failed task for any result type, so that requests with and without a result
    // report the same error. The failure travels in the task and is not thrown at the call.
    template <class T>
    static Task<T> Unavailable() {
        return FaultedTask<T>({{"push messaging is not available on this platform", std::nullopt, {}}});
    }
    std::mutex mutex_;
    // Ids are not reused after a removal, so a stale id cannot remove a later handler.
    int last_ = 0;
    std::map<int, MessageHandler> messages_;
    std::map<int, TokenHandler> tokens_;
};

class DesktopFirebaseAnalytics : public FirebaseAnalytics {
  public:
    // Both overloads are pure in the base, so both need a body for the class to be created.
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {}
};

}  // namespace

// Get and Set of each service below name the same interface and default; changing the default in
// only one of them would make the two work on different instantiations.
std::shared_ptr<FirebaseApp> FirebaseApp::Get() {
    return ServiceSlotOf<FirebaseApp, DesktopFirebaseApp>().Get();
}
void FirebaseApp::Set(std::shared_ptr<FirebaseApp> sdk) {
    ServiceSlotOf<FirebaseApp, DesktopFirebaseApp>().Set(std::move(sdk));
}
std::shared_ptr<FirebaseMessaging> FirebaseMessaging::Get() {
    return ServiceSlotOf<FirebaseMessaging, DesktopFirebaseMessaging>().Get();
}
void FirebaseMessaging::Set(std::shared_ptr<FirebaseMessaging> sdk) {
    ServiceSlotOf<FirebaseMessaging, DesktopFirebaseMessaging>().Set(std::move(sdk));
}
std::shared_ptr<FirebaseAnalytics> FirebaseAnalytics::Get() {
    return ServiceSlotOf<FirebaseAnalytics, DesktopFirebaseAnalytics>().Get();
}
void FirebaseAnalytics::Set(std::shared_ptr<FirebaseAnalytics> sdk) {
    ServiceSlotOf<FirebaseAnalytics, DesktopFirebaseAnalytics>().Set(std::move(sdk));
}

}  // namespace engine
