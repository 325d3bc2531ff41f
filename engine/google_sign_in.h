// GoogleSignIn: the configuration of the Google sign-in SDK. The client only configures it; signing in
// runs in the application's plugin. The desktop default keeps the configuration and does nothing else.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct GoogleSignInConfiguration {
    bool useGameSignIn = false;
    std::string webClientId;
    bool requestIdToken = false;
    bool requestEmail = false;
    bool requestAuthCode = false;
    bool forceTokenRefresh = false;
    bool hidePopups = false;
    std::string accountName;
    std::vector<std::string> additionalScopes;
};

class GoogleSignIn {
  public:
    virtual ~GoogleSignIn() = default;
    virtual void SetConfiguration(const GoogleSignInConfiguration& configuration) = 0;
    virtual GoogleSignInConfiguration Configuration() = 0;

    static std::shared_ptr<GoogleSignIn> Get();
    static void Set(std::shared_ptr<GoogleSignIn> sdk);
};

}  // namespace engine
