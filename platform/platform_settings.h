// PlatformSettings: the build settings of the platform services, read in this one place from
// assets/data/settings.json. None has a built-in value: an absent key reads as "" (or false). The values
// go to the SDKs only; none is ever logged.
#pragma once

#include <string>

namespace platform {

struct PlatformSettings {
    // Keys in settings.json.
    static constexpr const char* kAttributionDevKey = "attributionDevKey";
    static constexpr const char* kAttributionDebug = "attributionDebug";
    static constexpr const char* kStoreAppId = "storeAppId";
    static constexpr const char* kFacebookAppId = "facebookAppId";
    static constexpr const char* kGoogleWebClientId = "googleWebClientId";

    std::string attributionDevKey;  // the attribution SDK's developer key
    bool attributionDebug = false;  // the attribution SDK's debug logging
    std::string storeAppId;         // the store's numeric application identifier
    std::string facebookAppId;      // the social SDK's application identifier
    std::string googleWebClientId;  // the game's OAuth web client identifier

    // The values held by core::Settings now.
    static PlatformSettings Read();
};

}  // namespace platform
