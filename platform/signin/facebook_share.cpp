/*
 * Shares along two separate paths. Link and feed shares and the photo upload go to the social SDK,
 * whose completions log the outcome. A photo share goes to the Android plugin, which answers
 * through the Java proxy that InitShare hands over, so InitShare has to run before an answer can
 * arrive. That answer passes from Invoke to NativeShareCallback, which fills the shared status
 * fields on the plugin's thread.
 */
#include "platform/signin/facebook_share.h"

#include "engine/application.h"
#include "engine/graphics/png_codec.h"
#include "engine/graphics/texture.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/screen_capture.h"
#include "platform/platform_utils_sharp.h"

namespace platform {
namespace {

// An empty text becomes none, so the SDK gets no URI rather than an empty one.
std::optional<std::string> UriOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

engine::JavaObject CurrentActivity() {
    return engine::JavaClass(PlatformUtilsSharp::kPlayerClass).GetStaticObject("currentActivity");
}

}  // namespace

// ---- The plugin's callback proxy ----

FacebookShare::FacebookAndroidCallBack::FacebookAndroidCallBack(ShareHandler handler)
    : proxy_(engine::NewJavaProxy(kCallbackInterface,
                                  [handler = std::move(handler)](const std::string& method,
                                                                 const std::vector<engine::JavaValue>& args) {
                                      // The lambda owns the handler and captures no pointer to
                                      // this object, so it does not depend on how long the wrapper
                                      // lives; InitShare's is a local.
                                      return Invoke(handler, method, args);
                                  })) {}

engine::JavaValue FacebookShare::FacebookAndroidCallBack::Invoke(const ShareHandler& handler,
                                                                 const std::string& method,
                                                                 const std::vector<engine::JavaValue>& args) {
    // An empty std::function would throw when called, so it is filtered out here along with other
    // methods and short argument lists.
    if (method != "callBack" || args.size() < 2 || !handler) return {};
    const int* code = std::get_if<int>(&args[0]);
    if (!code) return {};
    std::string text;
    // A monostate argument counts as empty text: code 2 with monostate calls the handler with 2
    // and "". Any other type drops the call.
    if (const auto* s = std::get_if<std::string>(&args[1]))
        text = *s;
    else if (!std::holds_alternative<std::monostate>(args[1]))
        return {};
    handler(*code, text);
    return {};
}

// ---- Operations ----

void FacebookShare::InitShare() {
    if (!OnAndroid()) return;
    engine::JavaObject activity = CurrentActivity();
    FacebookAndroidCallBack proxy(NativeShareCallback);
    engine::JavaClass(kShareUtils).CallStatic("Init", {activity.ref(), proxy.ref()});
}

void FacebookShare::ShareLinkWithImage(const std::string& url, const std::string& contentTitle,
                                       const std::string& contentDesc, const std::string& imageUrl) {
    engine::FacebookShareSdk::Get()->ShareLink(UriOf(url), contentTitle, contentDesc, UriOf(imageUrl),
                                               ShareCallback);
}

void FacebookShare::FeedShareWithImage(const std::string& url, const std::string& contentTitle,
                                       const std::string& contentDesc, const std::string& imageUrl) {
    engine::FacebookShareSdk::Get()->FeedShare("", UriOf(url), contentTitle, "", contentDesc, UriOf(imageUrl),
                                               "", ShareCallback);
}

void FacebookShare::ShareLinkWithImage(const std::string& imageUrl, const std::string& title) {
    // Both fields are set before the call into Java, because the plugin answers on its own thread,
    // possibly before CallStatic returns; set later, they could wipe out that answer.
    shareResult.Set(std::nullopt);
    isSharing = true;
    if (OnAndroid()) engine::JavaClass(kShareUtils).CallStatic("SharePhoto", {imageUrl, title});
}

void FacebookShare::NativeShareCallback(int code, const std::string& text) {
    const char* prefix = code == 2   ? "ShareCallback Cancel "
                         : code == 3 ? "ShareCallback Error "
                                     : "ShareCallback Succ ";
    engine::Debug::Log(prefix + text);
    // Get returns a copy, so the handler runs outside the lock and may itself replace
    // shareCallback without a deadlock. While it runs, shareResult does not yet hold this answer.
    if (ShareHandler callback = shareCallback.Get()) callback(code, text);
    shareResult.Set(FBShareResult(code, text));
    isSharing = false;
}

void FacebookShare::ShareCallback(const engine::FacebookShareResult& result) {
    if (result.error.empty())
        engine::Debug::Log("ShareCallback Succ " + result.rawResult);
    else
        engine::Debug::Log("ShareCallback Error " + result.error);
}

engine::Routine FacebookShare::ScreenShot(std::shared_ptr<std::vector<std::uint8_t>> current) {
    // The frame is drawn by then; an earlier read could miss part of it.
    co_await engine::EndOfFrame{};
    const int width = engine::Screen::width();
    const int height = engine::Screen::height();
    engine::Texture2D texture(width, height, engine::TextureFormat::RGB24, false);
    engine::ScreenCapture::Get()->ReadPixels(0, 0, width, height, texture);
    texture.Apply();
    std::vector<std::uint8_t> png = engine::EncodePng(texture);
    engine::Debug::Log("ScreenShot " + std::to_string(png.size()));
    if (current) *current = std::move(png);
    co_await engine::NextFrame{};
}

engine::Routine FacebookShare::UploadImg(std::vector<std::uint8_t> bytes, std::string imageUrl,
                                         bool showDialog) {
    engine::Debug::Log("UploadImg " + std::to_string(bytes.size()) + " " + imageUrl);
    engine::HttpForm form;
    form.AddBinaryData("image", std::move(bytes), "ScreenShot.png", "image/png");
    auto sdk = engine::FacebookShareSdk::Get();
    // The media library request gets imageUrl, while the bytes travel in the form of the me/photos
    // request. Both answers come to the same handler.
    sdk->UploadImageToMediaLibrary(kMediaCaption, UriOf(imageUrl), showDialog, UploadImgCallback);
    sdk->API("me/photos", engine::HttpMethod::POST, UploadImgCallback, form);
    isUploadImg = true;
    co_await engine::NextFrame{};
}

void FacebookShare::UploadImgCallback(const engine::FacebookShareResult& result) {
    if (result.error.empty())
        engine::Debug::Log("UploadImgCallback Succ " + result.rawResult);
    else
        engine::Debug::Log("UploadImgCallback Error " + result.error + " " + result.rawResult);
    isUploadImg = false;
}

void FacebookShare::SetDialogMode(int mode) {
    engine::Debug::Log("SetDialogMode " + std::to_string(mode));
    static constexpr engine::ShareDialogMode kModes[] = {
        engine::ShareDialogMode::AUTOMATIC, engine::ShareDialogMode::FEED, engine::ShareDialogMode::NATIVE,
        engine::ShareDialogMode::WEB};
    // Out-of-range modes are logged but leave the dialog mode alone: 2 selects NATIVE, 4 nothing.
    // The bound 3 is the last index of kModes and has to change with it.
    if (mode >= 0 && mode <= 3) engine::FacebookShareSdk::Get()->SetShareDialogMode(kModes[mode]);
}

bool FacebookShare::CheckFbIsInstall() {
    if (!OnAndroid()) return false;
    engine::JavaObject activity = CurrentActivity();
    return engine::JavaClass(kPackageUtil)
        .CallStatic<bool>("checkPackageInstalled", {activity.ref(), kFacebookPackage});
}

void FacebookShare::ResetShareStatics() {
    isSharing = false;
    shareResult.Set(std::nullopt);
    isUploadImg = false;
    // The proxy handed to the plugin is not taken back: it calls NativeShareCallback, which looks
    // up shareCallback at each answer, so later answers find no handler to call.
    shareCallback.Set(nullptr);
}

}  // namespace platform
