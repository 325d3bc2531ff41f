// PlatformUtilsSharp: the component that speaks to the application's Android plugin and the device
// services the scripts need (web addresses, quit, language, version, contact form, notch test, the
// advertising identifier, the attribution SDK). A scene object of the start scene carries it; every
// operation but the creation step and the Google sign-in message is class-wide.
//
// The Android bodies run only when the platform is Android at run time; elsewhere each operation gives
// its fixed desktop answer. A failure of the Java bridge propagates to the caller, after every Java
// handle that the operation obtained has been released. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/application.h"
#include "engine/component.h"
#include "engine/text_map.h"

namespace platform {

// Whether the application runs on Android at run time: the plugin calls are made only there.
inline bool OnAndroid() { return engine::Application::platform() == engine::RuntimePlatform::Android; }

class PlatformUtilsSharp : public engine::Component {
  public:
    static constexpr const char* kPlayerClass = "com.orvex.player.OrvexPlayer";
    static constexpr const char* kUrlHelper = "com.game.utils.URLHelper";
    static constexpr const char* kLuaHelper = "com.game.framework.MobilerLuaHelper";
    // The scene object that carries the component; the plugin sends its answers there.
    static constexpr const char* kSceneObject = "GameManager";

    static inline engine::Ref<PlatformUtilsSharp> Instance;
    static inline std::string Adid;
    // Installed by the Google sign-in channel.
    static inline std::function<void(const std::string&)> onGPlusLoginCallback;

    void Awake() override;
    // The plugin's Google sign-in answer (an engine message).
    void OnGPlusSignIn(const std::string& text);

    static void OpenUrl(const std::string& url);
    static void QuitGame();
    static std::string GetLocalLanguage();
    static engine::SystemLanguage GetSystemLanguage();
    static bool IsShowDownloadPrompt();
    static std::string GetAdid();
    static void TrackEvent(const std::string& name, const std::optional<engine::TextMap>& values);
    static void Rate();
    static void ContactUs(const std::string& destination, const std::string& title,
                          const std::string& content);
    static bool IsNotchDevice();
    static std::string GetVersion();
    static void InitAppsFlyer(const std::string& devKey, const std::string& appId);

    // Back to class initialisation (tests).
    static void ResetStatics();

  private:
    static inline std::optional<bool> notch_;
};

}  // namespace platform
