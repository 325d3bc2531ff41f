// FacebookShareSdk: the social SDK's sharing, share-dialog, Graph upload and gaming media-library
// operations. Every completion is called on the main thread.
//
// The desktop default has no social service: every share and upload is answered on the next frame with
// the error "sharing is not available on this platform", and the dialog mode is only kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/facebook_sdk.h"

namespace engine {

enum class ShareDialogMode { AUTOMATIC, NATIVE, WEB, FEED };
const char* ShareDialogModeName(ShareDialogMode mode);

// A completion's result: the error text ("" when there was none) and the raw answer.
struct FacebookShareResult {
    std::string error;
    std::string rawResult;
};
using FacebookShareCallback = std::function<void(const FacebookShareResult&)>;

// A multipart form for an upload.
struct HttpForm {
    struct Field {
        std::string name;
        std::vector<std::uint8_t> data;
        std::string fileName;
        std::string mimeType;
    };
    std::vector<Field> fields;
    void AddBinaryData(std::string name, std::vector<std::uint8_t> data, std::string fileName,
                       std::string mimeType) {
        fields.push_back({std::move(name), std::move(data), std::move(fileName), std::move(mimeType)});
    }
};

class FacebookShareSdk {
  public:
    virtual ~FacebookShareSdk() = default;

    virtual void ShareLink(const std::optional<std::string>& contentURL, const std::string& contentTitle,
                           const std::string& contentDescription, const std::optional<std::string>& photoURL,
                           FacebookShareCallback callback) = 0;
    virtual void FeedShare(const std::string& toId, const std::optional<std::string>& link,
                           const std::string& linkName, const std::string& linkCaption,
                           const std::string& linkDescription, const std::optional<std::string>& picture,
                           const std::string& mediaSource, FacebookShareCallback callback) = 0;
    virtual void SetShareDialogMode(ShareDialogMode mode) = 0;
    // A Graph API request with a form body.
    virtual void API(const std::string& path, HttpMethod method, FacebookShareCallback callback,
                     const HttpForm& form) = 0;
    // Gaming services: an image into the player's media library.
    virtual void UploadImageToMediaLibrary(const std::string& caption,
                                           const std::optional<std::string>& imageUri,
                                           bool shouldLaunchMediaDialog, FacebookShareCallback callback) = 0;

    static std::shared_ptr<FacebookShareSdk> Get();
    // Null puts the desktop default back.
    static void Set(std::shared_ptr<FacebookShareSdk> sdk);
};

}  // namespace engine
