// SignInManager: the registry of sign-in channels by name ("Facebook", "GoogleSignIn"), the only sign-in
// surface the scripts see. An unregistered name (also "") is no error: the operations do nothing and
// answer false, 0 or their preset values. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/platform_utils_sharp.h"  // before managers: the answer handler outlives the channels
#include "platform/signin/i_sign_in_manager.h"

namespace platform {

class SignInManager {
  public:
    using Text = ISignInManager::Text;
    using Map = std::map<std::string, std::shared_ptr<ISignInManager>>;

    // The channels by name; the scripts may read and replace it.
    static inline Map managers;

    // Stores the channel under the name, replacing one registered before.
    static void Register(const std::string& name, std::shared_ptr<ISignInManager> channel);

    static bool hasSignInAbility(const std::string& name);
    static void Login(const std::string& name);
    static bool IsLogging(const std::string& name);
    static void Logout(const std::string& name);
    static bool hasLogin(const std::string& name);
    static int LoginResultState(const std::string& name);
    // Both none unless the channel is signed in.
    static void GetUserIDAndToken(const std::string& name, Text& userId, Text& token);
    // "", "" and none unless the channel is signed in.
    static void GetProfile(const std::string& name, Text& userName, Text& gender, Text& email);

  private:
    static ISignInManager* Find(const std::string& name);
};

}  // namespace platform
