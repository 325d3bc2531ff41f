#include "platform/signin/google_sign_in_manager.h"

#include <stdexcept>

#include "engine/application.h"
#include "engine/google_sign_in.h"
#include "engine/java_bridge.h"
#include "engine/log.h"
#include "engine/player_prefs.h"
#include "platform/outside_json.h"
#include "platform/platform_settings.h"
#include "platform/platform_utils_sharp.h"
#include "platform/signin/sign_in_manager.h"

namespace platform {

void GoogleSignInManager::Register() {
    auto channel = std::make_shared<GoogleSignInManager>();
    channel->Init();
    SignInManager::Register(kName, std::move(channel));
}

namespace {

// The handler a channel installs; it names its channel so that the channel can take it back.
struct AnswerHandler {
    GoogleSignInManager* channel;
    void operator()(const std::string& answer) const { channel->OnSignIn(answer); }
};

}  // namespace

GoogleSignInManager::~GoogleSignInManager() {
    auto& callback = PlatformUtilsSharp::onGPlusLoginCallback;
    if (const auto* handler = callback.target<AnswerHandler>(); handler && handler->channel == this)
        callback = nullptr;
}

// The web client id is a build setting. However the channel was made (the registry shares it, code
// loaded at run time may own one directly), its destructor removes the handler, so a channel that is
// gone is never called.
void GoogleSignInManager::Init() {
    engine::GoogleSignInConfiguration configuration;
    configuration.useGameSignIn = false;
    configuration.webClientId = PlatformSettings::Read().googleWebClientId;
    configuration.requestIdToken = false;
    engine::GoogleSignIn::Get()->SetConfiguration(configuration);
    PlatformUtilsSharp::onGPlusLoginCallback = AnswerHandler{this};
}

void GoogleSignInManager::Login() {
    isLogging = true;
    loginState = kLoginNone;
    if (OnAndroid()) {
        engine::JavaClass(kPluginClass).CallStatic("login");
        engine::Debug::Log("LoginGoogleBack");
    }
}

void GoogleSignInManager::Logout() {
    if (OnAndroid()) engine::JavaClass(kPluginClass).CallStatic("logout");
    engine::PlayerPrefs::SetInt(kPrefKey, 0);
}

// The plugin is asked on every call.
bool GoogleSignInManager::hasLogin() {
    if (!OnAndroid()) return false;
    return engine::JavaClass(kPluginClass).CallStatic<bool>("hasLogined");
}

void GoogleSignInManager::GetUserIDAndToken(Text& userId, Text& token) {
    userId = UserID;
    token = tokenString;
}

void GoogleSignInManager::GetProfile(Text& name, Text& gender, Text& email) {
    name = "";
    gender = "";
    email = "";
}

// Parsed without exceptions (a parse error's text could quote the answer, which holds the token) and
// within the nesting bound of every outside answer.
void GoogleSignInManager::OnSignIn(const std::string& answer) {
    isLogging = false;
    const nlohmann::json parsed = ParseOutsideJson(answer);
    if (!parsed.is_object()) throw std::runtime_error(kBadAnswer);
    auto success = parsed.find("isSuccess");
    if (success == parsed.end() || !success->is_boolean()) throw std::runtime_error(kBadAnswer);
    auto idToken = parsed.find("idToken");
    auto gPlusId = parsed.find("gPlusId");
    // A success without both texts cannot be used to sign in: it counts as a failed answer.
    const bool usable = success->get<bool>() && idToken != parsed.end() && idToken->is_string() &&
                        gPlusId != parsed.end() && gPlusId->is_string();
    if (usable) {
        LoggedIn = true;
        tokenString = idToken->get<std::string>();
        UserID = gPlusId->get<std::string>();
        loginState = kLoginSignedIn;
        engine::PlayerPrefs::SetInt(kPrefKey, 1);
    } else {
        LoggedIn = false;
        engine::PlayerPrefs::SetInt(kPrefKey, 0);
    }
}

}  // namespace platform
