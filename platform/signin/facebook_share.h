// FacebookShare: the class-wide sharing operations of FacebookManager (which derives from it, so they
// read as FacebookManager::ShareLinkWithImage and so on): link and feed shares through the social SDK,
// a photo share through the Android plugin, which answers through a Java callback proxy, a screenshot
// routine that yields PNG bytes, a photo upload, the share dialog mode and the installed-app check.
//
// Nothing in the client calls them and the scripts have no binding for them: they serve the code loaded
// at run time, which reads the status fields. The SDK completions and the routines run on the main
// thread; the plugin answers a photo share on a thread of its own, and NativeShareCallback runs there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/facebook_share_sdk.h"
#include "engine/java_bridge.h"
#include "engine/routine.h"
#include "platform/shared_value.h"

namespace platform {

class FacebookShare {
  public:
    static constexpr const char* kShareUtils = "com.game.framework.FacebookShareUtils";
    static constexpr const char* kCallbackInterface =
        "com.game.framework.FacebookShareUtils$FacebookAndroidCallBack";
    static constexpr const char* kPackageUtil = "com.game.utils.PackageUtil";
    static constexpr const char* kFacebookPackage = "com.facebook.katana";
    static constexpr const char* kMediaCaption = "Tessarine";

    using ShareHandler = std::function<void(int type, const std::string& text)>;

    // A plugin share's answer: 2 cancelled, 3 error, any other value success.
    struct FBShareResult {
        int type;
        std::string error;
        explicit FBShareResult(int type, std::string error = "") : type(type), error(std::move(error)) {}
    };

    // A Java proxy implementing the plugin's callback interface: Java's "callBack"(int, text) reaches the
    // handler; every other method, and a call whose arguments are not (int, text), is ignored.
    class FacebookAndroidCallBack {
      public:
        explicit FacebookAndroidCallBack(ShareHandler handler);
        engine::JavaRef ref() const { return proxy_.ref(); }
        // What the proxy does with one of Java's calls; always answers nothing.
        static engine::JavaValue Invoke(const ShareHandler& handler, const std::string& method,
                                        const std::vector<engine::JavaValue>& args);

      private:
        engine::JavaObject proxy_;
    };

    // ---- Status fields ----
    // True from the start of a plugin photo share until its answer has been handled.
    static inline std::atomic<bool> isSharing{false};
    // None from the start of a plugin photo share until its answer; then that answer. Written before
    // isSharing turns false, so a reader that sees isSharing false sees the new result.
    static inline SharedValue<std::optional<FBShareResult>> shareResult;
    // True from the upload's first step until the first of its two answers. Main thread.
    static inline bool isUploadImg = false;
    // Called with every plugin share answer, on the plugin's thread.
    static inline SharedValue<ShareHandler> shareCallback;

    // ---- Operations ----
    static void InitShare();
    static void ShareLinkWithImage(const std::string& url, const std::string& contentTitle,
                                   const std::string& contentDesc, const std::string& imageUrl);
    static void FeedShareWithImage(const std::string& url, const std::string& contentTitle,
                                   const std::string& contentDesc, const std::string& imageUrl);
    // The plugin's photo share; the answer arrives through the proxy made by InitShare.
    static void ShareLinkWithImage(const std::string& imageUrl, const std::string& title);
    // Waits for the end of the frame, reads the whole screen into a new RGB texture (through the
    // installed engine::ScreenCapture), applies it and yields its PNG bytes into
    // `current` (the routine's current value), then ends on the next frame.
    static engine::Routine ScreenShot(std::shared_ptr<std::vector<std::uint8_t>> current);
    // Uploads the image to the media library and to the player's photos, then ends on the next frame.
    static engine::Routine UploadImg(std::vector<std::uint8_t> bytes, std::string imageUrl, bool showDialog);
    static void SetDialogMode(int mode);
    static bool CheckFbIsInstall();
    static bool FaceBookShareEnable() { return true; }

    // Completion handlers.
    static void UploadImgCallback(const engine::FacebookShareResult& result);
    static void ShareCallback(const engine::FacebookShareResult& result);
    static void NativeShareCallback(int code, const std::string& text);

    // Back to class initialisation (tests).
    static void ResetShareStatics();
};

}  // namespace platform
