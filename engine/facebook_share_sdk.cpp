/*
 * Answers share, upload and Graph requests with one fixed error and gives access to the service in
 * use. Each request ignores its arguments and passes its callback to AnswerUnavailable, which
 * queues the answer for the main thread. Get and Set work on one slot, whose default is the
 * desktop class.
 */
#include "engine/facebook_share_sdk.h"

#include "engine/messages.h"
#include "engine/service_slot.h"

namespace engine {
namespace {

// Answers later, as a real service would: a caller that sets its busy flag after asking still sees
// the answer clear it.
void AnswerUnavailable(FacebookShareCallback callback) {
    // Calling an empty std::function throws, so a request made without a callback ends here.
    if (!callback) return;
    // The lambda owns the callback, which therefore outlives the request that passed it in.
    RunOnMainThread([callback = std::move(callback)] {
        callback({"sharing is not available on this platform", ""});
    });
}

class DesktopFacebookShareSdk : public FacebookShareSdk {
  public:
    void ShareLink(const std::optional<std::string>&, const std::string&, const std::string&,
                   const std::optional<std::string>&, FacebookShareCallback callback) override {
        AnswerUnavailable(std::move(callback));
    }
    void FeedShare(const std::string&, const std::optional<std::string>&, const std::string&,
                   const std::string&, const std::string&, const std::optional<std::string>&,
                   const std::string&, FacebookShareCallback callback) override {
        AnswerUnavailable(std::move(callback));
    }
    // No request here reads the mode, so setting it does not change their answers.
    void SetShareDialogMode(ShareDialogMode mode) override { mode_ = mode; }
    void API(const std::string&, HttpMethod, FacebookShareCallback callback, const HttpForm&) override {
        AnswerUnavailable(std::move(callback));
    }
    void UploadImageToMediaLibrary(const std::string&, const std::optional<std::string>&, bool,
                                   FacebookShareCallback callback) override {
        AnswerUnavailable(std::move(callback));
    }

  private:
    ShareDialogMode mode_ = ShareDialogMode::AUTOMATIC;
};

}  // namespace

const char* ShareDialogModeName(ShareDialogMode mode) {
    switch (mode) {
        case ShareDialogMode::AUTOMATIC:
            return "AUTOMATIC";
        case ShareDialogMode::NATIVE:
            return "NATIVE";
        case ShareDialogMode::WEB:
            return "WEB";
        case ShareDialogMode::FEED:
            return "FEED";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

std::shared_ptr<FacebookShareSdk> FacebookShareSdk::Get() {
    // Get and Set must name the same pair of types, since another pair would be another
    // instantiation of the template.
    return ServiceSlotOf<FacebookShareSdk, DesktopFacebookShareSdk>().Get();
}
void FacebookShareSdk::Set(std::shared_ptr<FacebookShareSdk> sdk) {
    ServiceSlotOf<FacebookShareSdk, DesktopFacebookShareSdk>().Set(std::move(sdk));
}

}  // namespace engine
