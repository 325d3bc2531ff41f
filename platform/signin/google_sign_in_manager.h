// GoogleSignInManager: the sign-in channel "GoogleSignIn". On Android the application's plugin
// (com.game.framework.GPlusHelper) signs the player in and answers with a JSON text that reaches the
// channel through PlatformUtilsSharp.OnGPlusSignIn; elsewhere a sign-in starts and never ends. The answer
// carries the identity token and never reaches the log. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/signin/i_sign_in_manager.h"

namespace platform {

class GoogleSignInManager : public ISignInManager {
  public:
    static constexpr const char* kName = "GoogleSignIn";
    static constexpr const char* kPrefKey = "G_LOGIN";
    static constexpr const char* kPluginClass = "com.game.framework.GPlusHelper";
    // The failure of an answer that is not a JSON object with a boolean "isSuccess". Fixed, so that
    // nothing of the answer reaches the log.
    static constexpr const char* kBadAnswer =
        "GoogleSignIn: the sign-in answer is not a JSON object with a "
        "boolean isSuccess";

    bool LoggedIn = false;
    bool isLogging = false;
    int loginState = kLoginNone;
    std::optional<std::string> tokenString;
    std::optional<std::string> UserID;
    const std::optional<std::string>& TokenString() const { return tokenString; }

    GoogleSignInManager() = default;
    GoogleSignInManager(const GoogleSignInManager&) = delete;
    GoogleSignInManager& operator=(const GoogleSignInManager&) = delete;
    // Takes back the answer handler its Init installed, unless a later channel's has replaced it.
    ~GoogleSignInManager() override;

    // Constructs a channel, initialises it and stores it in the registry under "GoogleSignIn".
    static void Register();

    void Init() override;
    void Login() override;
    bool IsLogging() override { return isLogging; }
    int LoginResultState() override { return loginState; }
    void Logout() override;
    bool hasLogin() override;
    void GetUserIDAndToken(Text& userId, Text& token) override;
    void GetProfile(Text& name, Text& gender, Text& email) override;

    // The plugin's answer: {"isSuccess": bool, "idToken": text, "gPlusId": text}. Success needs both texts.
    void OnSignIn(const std::string& answer);
};

// AppleSignInManager: the Apple channel. It signs nobody in on the platforms the client runs on, and its
// registration step registers nothing.
class AppleSignInManager : public ISignInManager {
  public:
    static void Register() {}
    static bool isAppleSinginAvaliable() { return false; }

    void Init() override {}
    void Login() override {}
    bool IsLogging() override { return false; }
    int LoginResultState() override { return kLoginNone; }
    void Logout() override {
        userId_ = "";
        token_ = "";
    }
    bool hasLogin() override { return false; }
    void GetUserIDAndToken(Text& userId, Text& token) override {
        userId = userId_;
        token = token_;
    }
    void GetProfile(Text& name, Text& gender, Text& email) override {
        name = "";
        gender = "";
        email = "";
    }

  private:
    Text userId_, token_;
};

}  // namespace platform
