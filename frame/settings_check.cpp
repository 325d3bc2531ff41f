#include "frame/settings_check.h"

#include <cstdint>
#include <functional>
#include <limits>

#include "core/settings.h"
#include "core/trusted_digests.h"
#include "net/wire_format.h"
#include "platform/platform_settings.h"
#include "resources/lua_unzip_helper.h"

namespace frame {
namespace {

// The reason a value is wrong, or "" when it is good.
using Check = std::function<std::string(const nlohmann::json&)>;

Check Text() {
    return [](const nlohmann::json& v) { return v.is_string() ? "" : "expected a text"; };
}

Check Flag() {
    return [](const nlohmann::json& v) { return v.is_boolean() ? "" : "expected true or false"; };
}

Check Whole(std::int64_t min, std::int64_t max) {
    return [min, max](const nlohmann::json& v) -> std::string {
        const std::string expected =
            "expected a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        if (!v.is_number_integer()) return expected;
        // Unsigned values above the signed range are out of range as well.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
            return expected;
        const std::int64_t n = v.get<std::int64_t>();
        return n < min || n > max ? expected : "";
    };
}

Check PublicKey() {
    return [](const nlohmann::json& v) -> std::string {
        if (!v.is_string()) return "expected 64 hex digits";
        std::string why;
        return core::TrustedDigests::IsValidPublicKey(v.get<std::string>(), &why) ? "" : why;
    };
}

struct Rule {
    const char* key;
    bool required;
    Check check;
};

const std::vector<Rule>& Rules() {
    constexpr std::int64_t kFrameMax = net::NetLimits::kLargestLength;
    constexpr std::int64_t kCount = std::numeric_limits<std::int64_t>::max();
    static const std::vector<Rule> rules = {
        {core::Settings::kDigestPublicKey, true, PublicKey()},
        {net::NetLimits::kMaxFrameLengthKey, false, Whole(net::kFrameHeaderSize, kFrameMax)},
        {net::NetLimits::kMaxInflatedLengthKey, false, Whole(0, kFrameMax)},
        {net::NetLimits::kRecvBufferSizeKey, false, Whole(1, net::NetLimits::kLargestRecvBufferSize)},
        {res::UnzipLimits::kMaxEntriesKey, false, Whole(0, kCount)},
        {res::UnzipLimits::kMaxRatioKey, false, Whole(0, kCount)},
        {res::UnzipLimits::kRatioFromBytesKey, false, Whole(0, kCount)},
        {res::UnzipLimits::kMaxTotalBytesKey, false, Whole(0, kCount)},
        {res::UnzipLimits::kFreeSpaceReserveKey, false, Whole(0, kCount)},
        {core::Settings::kUpdateServerHost, false, Text()},
        {platform::PlatformSettings::kAttributionDevKey, false, Text()},
        {platform::PlatformSettings::kStoreAppId, false, Text()},
        {platform::PlatformSettings::kAttributionDebug, false, Flag()},
        {platform::PlatformSettings::kFacebookAppId, false, Text()},
        {platform::PlatformSettings::kGoogleWebClientId, false, Text()},
    };
    return rules;
}

}  // namespace

std::vector<std::string> CheckSettings(const nlohmann::json& settings) {
    std::vector<std::string> problems;
    for (const Rule& rule : Rules()) {
        const auto it = settings.is_object() ? settings.find(rule.key) : settings.end();
        if (!settings.is_object() || it == settings.end()) {
            if (rule.required) problems.push_back(std::string(rule.key) + ": missing");
            continue;
        }
        if (std::string why = rule.check(*it); !why.empty())
            problems.push_back(std::string(rule.key) + ": " + why);
    }
    return problems;
}

}  // namespace frame
