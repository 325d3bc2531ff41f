/*
 * Signs the player in through the Facebook SDK and passes purchases and app events on to it. Init
 * starts the SDK, which has to be running before a login can begin. Each accepted Login makes a
 * fresh LoginFBRequest; the SDK answers its OnLogin, which on success starts the name fetch that
 * ends in OnName. IsLogging and LoginResultState read that request, while hasLogin and the token
 * come from the SDK itself.
 */
#include "platform/signin/facebook_manager.h"

#include "engine/log.h"
#include "engine/player_prefs.h"
#include "engine/time.h"
#include "platform/outside_json.h"
#include "platform/platform_settings.h"
#include "platform/signin/sign_in_manager.h"

namespace platform {
namespace {

const char* Flag(bool b) {
    return b ? "true" : "false";
}

// Runs as the completion of sdk->Init. It asks the SDK again, so a completion without an
// initialised SDK leaves only a log line.
void ActivateWhenInitialized() {
    auto sdk = engine::FacebookSdk::Get();
    if (sdk->IsInitialized())
        sdk->ActivateApp();
    else
        engine::Debug::Log("Failed to Initialize the Facebook SDK");
}

}  // namespace

// ---- The channel ----

void FacebookManager::Register() {
    auto channel = std::make_shared<FacebookManager>();
    channel->Init();
    SignInManager::Register(kName, std::move(channel));
}

// The application id is a build setting; it is handed to the SDK and never logged.
void FacebookManager::Init() {
    auto sdk = engine::FacebookSdk::Get();
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The second callback sets time scale 0 when the game is hidden, which halts scaled time, and
    // 1 when it is shown.
    sdk->Init(PlatformSettings::Read().facebookAppId, ActivateWhenInitialized,
              [](bool shown) { engine::Time::SetTimeScale(shown ? 1.0 : 0.0); });
}

void FacebookManager::Login() {
    // A login still waiting for its answer swallows the call. One that is only fetching its name
    // is replaced; its callback keeps it alive, and its late name lands in the old request.
    if (currentLoginRequest && currentLoginRequest->isLogging) return;
    currentLoginRequest = std::make_shared<LoginFBRequest>();
    currentLoginRequest->Start();
}

// True through the name fetch as well, so a caller that waits for false can then read the name;
// LoginResultState may give 1 before that.
bool FacebookManager::IsLogging() {
    return currentLoginRequest && (currentLoginRequest->isLogging || currentLoginRequest->requireName);
}

int FacebookManager::LoginResultState() {
    return currentLoginRequest ? currentLoginRequest->loginState : kLoginNone;
}

void FacebookManager::Logout() {
    engine::FacebookSdk::Get()->LogOut();
    engine::PlayerPrefs::SetInt(kPrefKey, 0);
}

bool FacebookManager::hasLogin() {
    return engine::FacebookSdk::Get()->IsLoggedIn();
}

// Without an access token both outputs stay as the caller set them; SignInManager presets them to
// none.
void FacebookManager::GetUserIDAndToken(Text& userId, Text& token) {
    if (auto access = engine::FacebookSdk::Get()->CurrentAccessToken()) {
        userId = access->userId;
        token = access->tokenString;
    }
}

void FacebookManager::GetProfile(Text& name, Text& gender, Text& email) {
    name = "";
    gender = "";
    email = "";
    if (currentLoginRequest && !currentLoginRequest->isLogging) name = currentLoginRequest->UserName;
}

// ---- One login attempt ----

void FacebookManager::LoginFBRequest::Start() {
    loginState = kLoginNone;
    isLogging = true;
    auto sdk = engine::FacebookSdk::Get();
    if (!sdk->IsInitialized()) {
        isLogging = false;
        return;
    }
    sdk->LogInWithReadPermissions(
        {"public_profile"},
        [self = shared_from_this()](const engine::FacebookLoginResult& result) { self->OnLogin(result); });
}

// The result's raw text, its authentication token and the access token's text stay out of the log.
void FacebookManager::LoginFBRequest::OnLogin(const engine::FacebookLoginResult& result) {
    auto sdk = engine::FacebookSdk::Get();
    engine::Debug::Log(std::string("LoginCallback ") + Flag(sdk->IsLoggedIn()) + " " +
                       Flag(result.cancelled) + " " + result.error);
    if (result.accessToken) engine::Debug::Log("result AccessTokenUserId " + result.accessToken->userId);
    // Cancellation is tested first, because a session from an earlier login may still be open; the
    // saved flag then stays as it was.
    if (result.cancelled) {
        loginState = kLoginCancelled;
    } else if (sdk->IsLoggedIn()) {
        // Sets requireName before isLogging falls below, so a poll sees no gap between the login
        // and the name fetch.
        FetchName();
        loginState = kLoginSignedIn;
        engine::Debug::Log("FacebookLogin Success ");
        engine::PlayerPrefs::SetInt(kPrefKey, 1);
    } else {
        engine::Debug::LogError("Facebook Login Error: " + result.error);
        engine::PlayerPrefs::SetInt(kPrefKey, 0);
    }
    isLogging = false;
}

void FacebookManager::LoginFBRequest::FetchName() {
    requireName = true;
    engine::FacebookSdk::Get()->API(
        "me?fields=name", engine::HttpMethod::GET,
        [self = shared_from_this()](const engine::FacebookGraphResult* result) { self->OnName(result); });
}

// An answer that is not a JSON object with a text "name" leaves the name as it was, as a failed fetch
// does.
void FacebookManager::LoginFBRequest::OnName(const engine::FacebookGraphResult* result) {
    // Cleared ahead of every early return, or a failed fetch would keep IsLogging true.
    requireName = false;
    if (!result) return;
    engine::Debug::Log("UserInfoCallBack RawResult " + result->rawResult);
    engine::Debug::Log("UserInfoCallBack Error" + result->error);
    if (!result->error.empty()) return;
    const nlohmann::json answer = ParseOutsideJson(result->rawResult);
    if (!answer.is_object()) return;
    auto name = answer.find("name");
    // get<std::string> throws on a value of another type, so {"name": 5} ends here.
    if (name == answer.end() || !name->is_string()) return;
    UserName = name->get<std::string>();
}

// ---- App events ----

void FacebookManager::LogPurchase(float price) {
    engine::FacebookSdk::Get()->LogPurchase(price, "USD", {});
}

void FacebookManager::TrackEvent(const std::string& name,
                                 const std::optional<engine::FacebookParameters>& parameters) {
    engine::FacebookSdk::Get()->LogAppEvent(name, std::nullopt, parameters);
}

void FacebookManager::TrackLevelAchievedEvent(const std::string& name, int level) {
    engine::FacebookSdk::Get()->LogAppEvent(name, std::nullopt, engine::FacebookParameters{{"level", level}});
}

}  // namespace platform
