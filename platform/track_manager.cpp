/*
 * Routes a named event to one of three analytics services by its type, converting the text values
 * to what that service takes. Firebase gets doubles except under the key "value", Facebook gets
 * texts or a single purchase price, and attribution gets the map as it is. Parsing comes before
 * sending on each path, so a bad number throws with nothing sent.
 */
#include "platform/track_manager.h"

#include <vector>

#include "engine/facebook_sdk.h"
#include "engine/firebase_analytics.h"
#include "platform/invariant_number.h"
#include "platform/platform_utils_sharp.h"
#include "platform/signin/facebook_manager.h"

namespace platform {
namespace {

std::invalid_argument NotANumber(const std::string& event, const std::string& key, const std::string& text) {
    return std::invalid_argument("TrackManager.TrackEvent " + event + ": the value of \"" + key +
                                 "\" is not a number: \"" + text + "\"");
}

void TrackFacebook(const std::string& name, const std::optional<engine::TextMap>& values) {
    if (!values) {
        FacebookManager::TrackEvent(name, std::nullopt);
        return;
    }
    // The first "Price" decides. {"Price": "4.99", "Sku": "gem"} logs a purchase of 4.99 and the
    // Sku is not sent; with an empty or missing Price the loop ends and the whole map goes out as
    // an app event.
    if (name == "FbTrackPrice") {
        for (const auto& [key, text] : *values) {
            if (key != "Price") continue;
            if (text.empty()) break;
            auto price = ParseInvariantFloat(text);
            if (!price) throw NotANumber(name, key, text);
            FacebookManager::LogPurchase(*price);
            return;
        }
    }
    engine::FacebookParameters copy;
    for (const auto& [key, text] : *values) copy.emplace_back(key, text);
    FacebookManager::TrackEvent(name, copy);
}

// Every parameter is read before anything is sent.
void TrackFirebase(const std::string& name, const std::optional<engine::TextMap>& values) {
    auto sdk = engine::FirebaseAnalytics::Get();
    if (!values) {
        sdk->LogEvent(name);
        return;
    }
    std::vector<engine::AnalyticsParameter> parameters;
    for (const auto& [key, text] : *values) {
        // This key stays text even when it looks like a number: "5" is sent as the string "5".
        if (key == "value") {
            parameters.push_back({key, text});
            continue;
        }
        auto number = ParseInvariantDouble(text);
        if (!number) throw NotANumber(name, key, text);
        parameters.push_back({key, *number});
    }
    sdk->LogEvent(name, parameters);
}

}  // namespace

void TrackManager::TrackEvent(const std::optional<std::string>& name, int type,
                              const std::optional<engine::TextMap>& values) {
    // A missing or empty name returns before the values are looked at, so a bad number does not
    // throw then.
    if (!name || name->empty()) return;
    switch (type) {
        case kFacebook:
            TrackFacebook(*name, values);
            break;
        case kFirebase:
            TrackFirebase(*name, values);
            break;
        case kAttribution:
            // Absent values are replaced by an empty map.
            PlatformUtilsSharp::TrackEvent(*name, values ? values : engine::TextMap{});
            break;
        default:
            break;
    }
}

}  // namespace platform
