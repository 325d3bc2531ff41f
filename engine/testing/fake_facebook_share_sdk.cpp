/*
 * Stands in for the sharing SDK by writing down what it was asked and holding back the callbacks.
 * The operations that take a callback append it to one shared queue, and Complete hands a result
 * to the callback at the front, so completions follow call order across all kinds of operation.
 * There is no lock here, so calls and completions must not overlap on different threads.
 */
#include "engine/testing/fake_facebook_share_sdk.h"

namespace engine::testing {

bool FakeFacebookShareSdk::Complete(const FacebookShareResult& result) {
    if (pending_.empty()) return false;
    auto callback = std::move(pending_.front());
    // Popping before the call lets the callback start another share: the new callback joins the
    // back of the queue and waits for a later Complete.
    pending_.pop_front();
    // An empty callback still uses up its place in the queue, and the result is still true.
    if (callback) callback(result);
    return true;
}

void FakeFacebookShareSdk::ShareLink(const std::optional<std::string>& contentURL,
                                     const std::string& contentTitle, const std::string& contentDescription,
                                     const std::optional<std::string>& photoURL,
                                     FacebookShareCallback callback) {
    calls.push_back("ShareLink");
    shares.push_back({contentURL, contentTitle, contentDescription, photoURL});
    pending_.push_back(std::move(callback));
}

void FakeFacebookShareSdk::FeedShare(const std::string& toId, const std::optional<std::string>& link,
                                     const std::string& linkName, const std::string& linkCaption,
                                     const std::string& linkDescription,
                                     const std::optional<std::string>& picture,
                                     const std::string& mediaSource, FacebookShareCallback callback) {
    calls.push_back("FeedShare");
    feeds.push_back({toId, link, linkName, linkCaption, linkDescription, picture, mediaSource});
    pending_.push_back(std::move(callback));
}

void FakeFacebookShareSdk::SetShareDialogMode(ShareDialogMode mode) {
    // No callback is queued here, so a mode change never needs a Complete.
    calls.push_back(std::string("SetShareDialogMode(") + ShareDialogModeName(mode) + ")");
    dialogMode = mode;
}

void FakeFacebookShareSdk::API(const std::string& path, HttpMethod method, FacebookShareCallback callback,
                               const HttpForm& form) {
    // Whatever is neither GET nor POST is written as DELETE.
    const char* m = method == HttpMethod::GET ? "GET" : method == HttpMethod::POST ? "POST" : "DELETE";
    calls.push_back("API(" + path + ", " + m + ")");
    graphs.push_back({path, method, form});
    pending_.push_back(std::move(callback));
}

void FakeFacebookShareSdk::UploadImageToMediaLibrary(const std::string& caption,
                                                     const std::optional<std::string>& imageUri,
                                                     bool shouldLaunchMediaDialog,
                                                     FacebookShareCallback callback) {
    calls.push_back("UploadImageToMediaLibrary");
    uploads.push_back({caption, imageUri, shouldLaunchMediaDialog});
    pending_.push_back(std::move(callback));
}

}  // namespace engine::testing
