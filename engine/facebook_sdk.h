// FacebookSdk: the social SDK's sign-in, Graph API and app-event operations. Every handler is called on
// the main thread.
//
// The desktop default has no social service: initialising answers at once and leaves it uninitialised,
// nobody is ever signed in, and events are dropped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct FacebookAccessToken {
    std::string userId;
    std::string tokenString;
};

struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;  // "" when there was none
    std::optional<FacebookAccessToken> accessToken;
    std::string authenticationToken;
    std::string rawResult;
};

struct FacebookGraphResult {
    std::string error;  // "" when there was none
    std::string rawResult;
};

// App-event parameters: text-to-object, in order.
using FacebookValue = std::variant<std::string, int, double>;
using FacebookParameters = std::vector<std::pair<std::string, FacebookValue>>;

enum class HttpMethod { GET, POST, DELETE };

class FacebookSdk {
  public:
    virtual ~FacebookSdk() = default;

    virtual bool IsInitialized() = 0;
    // onInit when initialising has ended (successfully or not: ask IsInitialized); onHide(shown) when the
    // game goes behind the SDK's own screen (false) and comes back (true).
    virtual void Init(const std::string& appId, std::function<void()> onInit,
                      std::function<void(bool shown)> onHide) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const FacebookLoginResult&)> callback) = 0;
    virtual bool IsLoggedIn() = 0;
    virtual void LogOut() = 0;
    virtual std::optional<FacebookAccessToken> CurrentAccessToken() = 0;
    // The callback gets null when the request ended without an answer.
    virtual void API(const std::string& path, HttpMethod method,
                     std::function<void(const FacebookGraphResult*)> callback) = 0;
    virtual void LogPurchase(float value, const std::string& currency,
                             const FacebookParameters& parameters) = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const std::optional<FacebookParameters>& parameters) = 0;

    static std::shared_ptr<FacebookSdk> Get();
    static void Set(std::shared_ptr<FacebookSdk> sdk);
};

}  // namespace engine
