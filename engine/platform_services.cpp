// The desktop defaults of the outside services that have nothing to do on a desktop.
#include <mutex>

#include "engine/advertising_id.h"
#include "engine/attribution_sdk.h"
#include "engine/facebook_sdk.h"
#include "engine/google_sign_in.h"
#include "engine/service_slot.h"

namespace engine {
namespace {

class DesktopAdvertisingId : public AdvertisingId {
  public:
    // False is the whole answer: the callback is dropped without being called, so a caller must go
    // by the return value and not wait.
    bool Request(AdvertisingIdCallback) override { return false; }
};

class DesktopFacebookSdk : public FacebookSdk {
  public:
    bool IsInitialized() override { return false; }
    void Init(const std::string&, std::function<void()> onInit, std::function<void(bool)>) override {
        // Runs before Init returns, so whatever onInit uses must be set up before the call. The
        // bool callback is dropped.
        if (onInit) onInit();
    }
    void ActivateApp() override {}
    void LogInWithReadPermissions(const std::vector<std::string>&,
                                  std::function<void(const FacebookLoginResult&)> callback) override {
        // Just the error is filled in; the other fields keep their defaults. The callback runs
        // inside the call, so a login flow ends with an error at once and is not left waiting.
        FacebookLoginResult result;
        result.error = "no social service on this platform";
        if (callback) callback(result);
    }
    bool IsLoggedIn() override { return false; }
    void LogOut() override {}
    std::optional<FacebookAccessToken> CurrentAccessToken() override { return std::nullopt; }
    void API(const std::string&, HttpMethod,
             std::function<void(const FacebookGraphResult*)> callback) override {
        // Null stands for having no response, so callbacks must test the pointer before reading
        // the result.
        if (callback) callback(nullptr);
    }
    void LogPurchase(float, const std::string&, const FacebookParameters&) override {}
    void LogAppEvent(const std::string&, std::optional<float>,
                     const std::optional<FacebookParameters>&) override {}
};

// Unlike the other desktop defaults this one keeps state: the configuration last set is handed
// back, and the mutex lets one thread set it while another reads.
class DesktopGoogleSignIn : public GoogleSignIn {
  public:
    void SetConfiguration(const GoogleSignInConfiguration& configuration) override {
        std::lock_guard lock(mutex_);
        configuration_ = configuration;
    }
    GoogleSignInConfiguration Configuration() override {
        std::lock_guard lock(mutex_);
        // Returned by value: the copy is made while the lock is held, which a reference would
        // outlive.
        return configuration_;
    }

  private:
    std::mutex mutex_;
    GoogleSignInConfiguration configuration_;
};

// Accepts the calls and keeps nothing, so events sent here are not passed on to a service that Set
// installs later.
class DesktopAttributionSdk : public AttributionSdk {
  public:
    void InitSDK(const std::string&, const std::string&) override {}
    void SetIsDebug(bool) override {}
    void StartSDK() override {}
    void SendEvent(const std::string&, const std::optional<TextMap>&) override {}
};

}  // namespace

std::shared_ptr<AdvertisingId> AdvertisingId::Get() {
    // Get and Set must name the same interface and default, since another pair of arguments would
    // be a different instantiation of the template. The same goes for the pairs below.
    return ServiceSlotOf<AdvertisingId, DesktopAdvertisingId>().Get();
}
void AdvertisingId::Set(std::shared_ptr<AdvertisingId> service) {
    ServiceSlotOf<AdvertisingId, DesktopAdvertisingId>().Set(std::move(service));
}
std::shared_ptr<FacebookSdk> FacebookSdk::Get() {
    return ServiceSlotOf<FacebookSdk, DesktopFacebookSdk>().Get();
}
void FacebookSdk::Set(std::shared_ptr<FacebookSdk> sdk) {
    ServiceSlotOf<FacebookSdk, DesktopFacebookSdk>().Set(std::move(sdk));
}
std::shared_ptr<GoogleSignIn> GoogleSignIn::Get() {
    return ServiceSlotOf<GoogleSignIn, DesktopGoogleSignIn>().Get();
}
void GoogleSignIn::Set(std::shared_ptr<GoogleSignIn> sdk) {
    ServiceSlotOf<GoogleSignIn, DesktopGoogleSignIn>().Set(std::move(sdk));
}
std::shared_ptr<AttributionSdk> AttributionSdk::Get() {
    return ServiceSlotOf<AttributionSdk, DesktopAttributionSdk>().Get();
}
void AttributionSdk::Set(std::shared_ptr<AttributionSdk> sdk) {
    ServiceSlotOf<AttributionSdk, DesktopAttributionSdk>().Set(std::move(sdk));
}

}  // namespace engine
