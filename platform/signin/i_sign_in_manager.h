// ISignInManager: one sign-in channel (an outside account service). Sign-in is asynchronous and polled:
// Login starts it, IsLogging tells whether it still runs, LoginResultState gives its result code.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Result codes of LoginResultState.
enum LoginState : int { kLoginNone = 0, kLoginSignedIn = 1, kLoginCancelled = 2 };

class ISignInManager {
  public:
    virtual ~ISignInManager() = default;
    // A text that may be none (nil for the scripts).
    using Text = std::optional<std::string>;

    virtual void Init() = 0;
    virtual void Login() = 0;
    virtual bool IsLogging() = 0;
    virtual int LoginResultState() = 0;
    virtual void Logout() = 0;
    virtual bool hasLogin() = 0;
    virtual void GetUserIDAndToken(Text& userId, Text& token) = 0;
    virtual void GetProfile(Text& name, Text& gender, Text& email) = 0;
};

}  // namespace platform
