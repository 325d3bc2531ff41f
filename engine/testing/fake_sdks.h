// Recording fakes of the outside SDKs (advertising identifier, social SDK, Google sign-in configuration,
// attribution) that tests script: each records its calls as lines and holds its answers until the test
// delivers them, so a test chooses when (and whether) an answer arrives.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/advertising_id.h"
#include "engine/attribution_sdk.h"
#include "engine/facebook_sdk.h"
#include "engine/google_sign_in.h"

namespace engine::testing {

class FakeAdvertisingId : public AdvertisingId {
  public:
    bool Request(AdvertisingIdCallback callback) override;
    // Delivers the oldest pending answer; false when none is pending.
    bool Answer(const std::string& id, bool trackingEnabled, const std::string& error);
    int requests = 0;

  private:
    std::deque<AdvertisingIdCallback> pending_;
};

class FakeFacebookSdk : public FacebookSdk {
  public:
    // Scripted state.
    bool initialized = false;
    bool loggedIn = false;
    std::optional<FacebookAccessToken> accessToken;
    // When set, Init answers at once and initialises with this outcome; otherwise CompleteInit answers.
    std::optional<bool> initAnswer = true;

    struct AppEvent {
        std::string name;
        std::optional<float> valueToSum;
        std::optional<FacebookParameters> parameters;
    };
    struct Purchase {
        float value;
        std::string currency;
        FacebookParameters parameters;
    };
    std::vector<std::string> calls;
    std::vector<AppEvent> appEvents;
    std::vector<Purchase> purchases;
    std::string appId;

    void CompleteInit(bool succeeded);
    // Answers the oldest pending login; loggedInAfter is what IsLoggedIn reads from then on.
    bool CompleteLogin(const FacebookLoginResult& result, bool loggedInAfter);
    // Answers the oldest pending Graph request (null: no answer).
    bool CompleteGraph(const FacebookGraphResult* result);
    std::size_t PendingLogins() const { return logins_.size(); }
    std::size_t PendingGraphs() const { return graphs_.size(); }
    void Hide(bool shown) {
        if (onHide_) onHide_(shown);
    }

    bool IsInitialized() override { return initialized; }
    void Init(const std::string& appId, std::function<void()> onInit,
              std::function<void(bool)> onHide) override;
    void ActivateApp() override { calls.push_back("ActivateApp"); }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult&)> callback) override;
    bool IsLoggedIn() override { return loggedIn; }
    void LogOut() override;
    std::optional<FacebookAccessToken> CurrentAccessToken() override { return accessToken; }
    void API(const std::string& path, HttpMethod method,
             std::function<void(const FacebookGraphResult*)> callback) override;
    void LogPurchase(float value, const std::string& currency, const FacebookParameters& parameters) override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const std::optional<FacebookParameters>& parameters) override;

  private:
    std::function<void()> onInit_;
    std::function<void(bool)> onHide_;
    std::deque<std::function<void(const FacebookLoginResult&)>> logins_;
    std::deque<std::function<void(const FacebookGraphResult*)>> graphs_;
};

class FakeGoogleSignIn : public GoogleSignIn {
  public:
    void SetConfiguration(const GoogleSignInConfiguration& configuration) override {
        ++sets;
        configuration_ = configuration;
    }
    GoogleSignInConfiguration Configuration() override { return configuration_; }
    int sets = 0;

  private:
    GoogleSignInConfiguration configuration_;
};

class FakeAttributionSdk : public AttributionSdk {
  public:
    struct Event {
        std::string name;
        std::optional<TextMap> values;
    };
    // "InitSDK(key, id)", "SetIsDebug(true)", "StartSDK", "SendEvent(name)".
    std::vector<std::string> Calls() const;
    std::vector<Event> Events() const;

    void InitSDK(const std::string& devKey, const std::string& appId) override;
    void SetIsDebug(bool debug) override;
    void StartSDK() override;
    void SendEvent(const std::string& name, const std::optional<TextMap>& values) override;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<Event> events_;
};

}  // namespace engine::testing
