// FakeFacebookShareSdk: a recording fake of the social SDK's sharing and upload operations. Each call
// is recorded (as a line and as its arguments) and its completion held until the test delivers it.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/facebook_share_sdk.h"

namespace engine::testing {

class FakeFacebookShareSdk : public FacebookShareSdk {
  public:
    struct Share {
        std::optional<std::string> contentURL;
        std::string title;
        std::string description;
        std::optional<std::string> photoURL;
    };
    struct Feed {
        std::string toId;
        std::optional<std::string> link;
        std::string linkName, linkCaption, linkDescription;
        std::optional<std::string> picture;
        std::string mediaSource;
    };
    struct Graph {
        std::string path;
        HttpMethod method;
        HttpForm form;
    };
    struct MediaUpload {
        std::string caption;
        std::optional<std::string> imageUri;
        bool shouldLaunchMediaDialog;
    };

    // "ShareLink", "FeedShare", "SetShareDialogMode(FEED)", "API(me/photos, POST)",
    // "UploadImageToMediaLibrary".
    std::vector<std::string> calls;
    std::vector<Share> shares;
    std::vector<Feed> feeds;
    std::vector<Graph> graphs;
    std::vector<MediaUpload> uploads;
    std::optional<ShareDialogMode> dialogMode;

    // Answers the oldest pending completion, of whichever call; false when none is pending.
    bool Complete(const FacebookShareResult& result);
    std::size_t Pending() const { return pending_.size(); }

    void ShareLink(const std::optional<std::string>& contentURL, const std::string& contentTitle,
                   const std::string& contentDescription, const std::optional<std::string>& photoURL,
                   FacebookShareCallback callback) override;
    void FeedShare(const std::string& toId, const std::optional<std::string>& link,
                   const std::string& linkName, const std::string& linkCaption,
                   const std::string& linkDescription, const std::optional<std::string>& picture,
                   const std::string& mediaSource, FacebookShareCallback callback) override;
    void SetShareDialogMode(ShareDialogMode mode) override;
    void API(const std::string& path, HttpMethod method, FacebookShareCallback callback,
             const HttpForm& form) override;
    void UploadImageToMediaLibrary(const std::string& caption, const std::optional<std::string>& imageUri,
                                   bool shouldLaunchMediaDialog, FacebookShareCallback callback) override;

  private:
    std::deque<FacebookShareCallback> pending_;
};

}  // namespace engine::testing
