/*
 * Copies the platform settings out of core::Settings into a plain struct on each call.
 */
#include "platform/platform_settings.h"

#include "core/settings.h"

namespace platform {

PlatformSettings PlatformSettings::Read() {
    PlatformSettings s;
    s.attributionDevKey = core::Settings::Text(kAttributionDevKey);
    s.storeAppId = core::Settings::Text(kStoreAppId);
    s.facebookAppId = core::Settings::Text(kFacebookAppId);
    s.googleWebClientId = core::Settings::Text(kGoogleWebClientId);
    nlohmann::json all = core::Settings::All();
    auto debug = all.find(kAttributionDebug);
    // The type is tested before the read, so a text such as "true" counts as false instead of
    // throwing.
    s.attributionDebug = debug != all.end() && debug->is_boolean() && debug->get<bool>();
    return s;
}

}  // namespace platform
