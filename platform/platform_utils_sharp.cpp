/*
 * Forwards the scripts' device requests to static Java methods of the plugin's helper classes, and
 * to the engine's advertising and attribution services. Awake prepares this: it publishes the
 * instance, listens for the sign-in message, hands the activity to the helpers and requests the
 * advertising identifier. The answers that arrive later land in static members, which the
 * class-wide operations read without needing the component.
 */
#include "platform/platform_utils_sharp.h"

#include "engine/advertising_id.h"
#include "engine/attribution_sdk.h"
#include "engine/java_bridge.h"
#include "engine/log.h"
#include "platform/platform_settings.h"

namespace platform {

void PlatformUtilsSharp::Awake() {
    Instance = this;
    // Registered before any plugin call below, so the handler is in place when the plugin starts
    // to answer.
    RegisterMessage("OnGPlusSignIn", [this](const std::string& text) { OnGPlusSignIn(text); });
    if (OnAndroid()) {
        // The helper calls elsewhere in this class pass no activity; it is handed over here.
        engine::JavaObject activity = engine::JavaClass(kPlayerClass).GetStaticObject("currentActivity");
        engine::JavaClass(kUrlHelper).CallStatic("init", {activity.ref()});
        engine::JavaClass(kLuaHelper).CallStatic("init", {activity.ref()});
    }
    // Requested on every platform. Until the callback runs, GetAdid returns the empty text.
    engine::AdvertisingId::Get()->Request(
        [](const std::string& id, bool /*trackingEnabled*/, const std::string& error) {
            Adid = id;
            if (error.empty())
                engine::Debug::Log("Adid: " + Adid);
            else
                engine::Debug::LogError("retrive adid failed: " + error);
        });
}

void PlatformUtilsSharp::OnGPlusSignIn(const std::string& text) {
    // Without an installed callback the answer is dropped, not kept for a later listener.
    if (onGPlusLoginCallback) onGPlusLoginCallback(text);
}

// No platform test: the desktop bridge hands the address to Application::OpenURL.
void PlatformUtilsSharp::OpenUrl(const std::string& url) {
    engine::JavaClass(kUrlHelper).CallStatic("openURL", {url});
}

void PlatformUtilsSharp::QuitGame() {
    if (OnAndroid()) engine::JavaClass(kLuaHelper).CallStatic("quitGame");
}

std::string PlatformUtilsSharp::GetLocalLanguage() {
    if (!OnAndroid()) return "en";
    return engine::JavaClass(kLuaHelper).CallStatic<std::string>("getLocalLanguage");
}

engine::SystemLanguage PlatformUtilsSharp::GetSystemLanguage() {
    return engine::Application::systemLanguage();
}

bool PlatformUtilsSharp::IsShowDownloadPrompt() {
    return !OnAndroid();
}

std::string PlatformUtilsSharp::GetAdid() {
    return Adid;
}

void PlatformUtilsSharp::TrackEvent(const std::string& name, const std::optional<engine::TextMap>& values) {
    engine::AttributionSdk::Get()->SendEvent(name, values);
}

void PlatformUtilsSharp::Rate() {}

void PlatformUtilsSharp::ContactUs(const std::string& destination, const std::string& title,
                                   const std::string& content) {
    if (OnAndroid()) engine::JavaClass(kLuaHelper).CallStatic("showContact", {destination, title, content});
}

// Asked once per process, whatever the first answer was. No platform test: the desktop bridge answers
// false.
bool PlatformUtilsSharp::IsNotchDevice() {
    // The optional tells "not asked yet" from a stored false. If the Java call throws, nothing is
    // stored and the next call asks again.
    if (!notch_) notch_ = engine::JavaClass(kLuaHelper).CallStatic<bool>("isLiuhai");
    return *notch_;
}

std::string PlatformUtilsSharp::GetVersion() {
    if (!OnAndroid()) return "";
    std::string version = engine::JavaClass(kLuaHelper).CallStatic<std::string>("getAppVersion");
    engine::Debug::Log("version: " + version);
    return version;
}

// Debug logging follows the build setting (off unless set), so a release build never turns it on.
void PlatformUtilsSharp::InitAppsFlyer(const std::string& devKey, const std::string& appId) {
    auto sdk = engine::AttributionSdk::Get();
    // The identifiers and the debug flag are set before StartSDK.
    sdk->InitSDK(devKey, appId);
    sdk->SetIsDebug(PlatformSettings::Read().attributionDebug);
    sdk->StartSDK();
}

// Clears the notch answer too, so the next IsNotchDevice asks Java again. An identifier request
// still under way is not cancelled and can fill Adid afterwards.
void PlatformUtilsSharp::ResetStatics() {
    Instance = nullptr;
    Adid.clear();
    onGPlusLoginCallback = nullptr;
    notch_.reset();
}

}  // namespace platform
