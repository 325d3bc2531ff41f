// FacebookManager: the sign-in channel "Facebook" over the social SDK (read permission "public_profile",
// then the account's name from the Graph API), and the social app-event operations that the analytics
// fan-out uses. Every SDK answer arrives on the main thread; main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/facebook_sdk.h"
#include "platform/signin/facebook_share.h"
#include "platform/signin/i_sign_in_manager.h"

namespace platform {

class FacebookManager : public ISignInManager, public FacebookShare {
  public:
    static constexpr const char* kName = "Facebook";
    static constexpr const char* kPrefKey = "FB_LOGIN";

    // One login attempt. A routine may wait on it: it runs while the login or the name fetch runs.
    class LoginFBRequest : public std::enable_shared_from_this<LoginFBRequest> {
      public:
        bool isLogging = false;
        bool requireName = false;
        int loginState = kLoginNone;
        std::optional<std::string> loginResult;  // always none
        std::string UserName;

        // Starts the attempt; the SDK's answers keep the request alive until they are handled.
        void Start();

        bool MoveNext() const { return isLogging || requireName; }
        const std::optional<std::string>& Current() const { return loginResult; }
        void Reset() {}

      private:
        void OnLogin(const engine::FacebookLoginResult& result);
        void FetchName();
        void OnName(const engine::FacebookGraphResult* result);
    };

    std::shared_ptr<LoginFBRequest> currentLoginRequest;

    // Constructs a channel, initialises it and stores it in the registry under "Facebook".
    static void Register();

    void Init() override;
    void Login() override;
    bool IsLogging() override;
    int LoginResultState() override;
    void Logout() override;
    bool hasLogin() override;
    void GetUserIDAndToken(Text& userId, Text& token) override;
    void GetProfile(Text& name, Text& gender, Text& email) override;

    // ---- App events ----
    // A purchase of the price in "USD", no parameters.
    static void LogPurchase(float price);
    // An app event with no value to sum.
    static void TrackEvent(const std::string& name,
                           const std::optional<engine::FacebookParameters>& parameters);
    // An app event with the one parameter "level".
    static void TrackLevelAchievedEvent(const std::string& name, int level);
};

}  // namespace platform
