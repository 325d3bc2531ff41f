/*
 * Passes whole settings objects to frame::CheckSettings and compares the returned list of problem
 * texts with the expected one, order included. The rows share a freshly generated public key, so
 * that a row about another setting yields only that setting's problem. Numeric settings are tried
 * at the edges of their ranges and with wrong types, the key with wrong lengths, digits and curve
 * points.
 */
#include "frame/settings_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/trusted_digests.h"

namespace {

// Each known key against good and bad values: the problems named, or none. The key is valid
// unless a case replaces it; digestPublicKey is the one key that must be there.
TEST(SettingsCheck, EachKnownKeyIsCheckedForItsTypeAndRange) {
    // Made anew on each run, so the rows derive their variants from it: two digits cut off, two
    // added, or all letters in upper case.
    const std::string key = core::TrustedDigests::GenerateKeyPair().publicHex;
    std::string upper = key;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The length is right and 'g' is the first letter after the hex digits, so only the digit
    // check can refuse it.
    const std::string hex64Bad(64, 'g');
    // A key is 32 bytes, lowest byte first, with the top bit of the last byte holding the sign of
    // x. "02" followed by zeros is therefore the number 2.
    const std::string yTwo = "02" + std::string(62, '0');               // y = 2: no point has it
    const std::string yThree = "03" + std::string(62, '0');             // y = 3: a point
    // p is 2^255 - 19, whose lowest byte is ed and highest 7f, with 30 bytes of ff between. Taken
    // modulo p this is y = 0, which does lie on the curve, so only a check for y below p refuses
    // it.
    const std::string yAtP = "ed" + std::string(60, 'f') + "7f";        // y = p: not reduced
    // The final 80 sets just the sign bit and leaves y = 1. That y gives x = 0, which has no odd
    // form.
    const std::string xOddAtZero = "01" + std::string(60, '0') + "80";  // x = 0 cannot be odd
    const std::string digits = "expected 64 hex digits";
    const std::string curve = "not a point of the Ed25519 curve";
    struct Case {
        nlohmann::json settings;
        // Empty means the settings are accepted; otherwise the texts must come in this order.
        std::vector<std::string> problems;
    };
    // Limits are inclusive: 34 passes for maxFrameLength and 33 does not. Values are not
    // converted, so "1024", 1.5 and true are refused as numbers. 18446744073709551615 needs the
    // ull suffix, as it is beyond the signed 64-bit range. A settings value that is an array
    // reports the key as missing, just like an empty object.
    const Case cases[] = {
        {nlohmann::json::object(), {"digestPublicKey: missing"}},
        {nlohmann::json::array(), {"digestPublicKey: missing"}},
        {{{"digestPublicKey", key}}, {}},
        {{{"digestPublicKey", upper}}, {}},
        {{{"digestPublicKey", yThree}}, {}},
        {{{"digestPublicKey", 5}}, {"digestPublicKey: " + digits}},
        {{{"digestPublicKey", key.substr(2)}}, {"digestPublicKey: " + digits}},
        {{{"digestPublicKey", key + "00"}}, {"digestPublicKey: " + digits}},
        {{{"digestPublicKey", hex64Bad}}, {"digestPublicKey: " + digits}},
        {{{"digestPublicKey", yTwo}}, {"digestPublicKey: " + curve}},
        {{{"digestPublicKey", yAtP}}, {"digestPublicKey: " + curve}},
        {{{"digestPublicKey", xOddAtZero}}, {"digestPublicKey: " + curve}},
        {{{"digestPublicKey", key}, {"maxFrameLength", 34}, {"maxInflatedLength", 0}}, {}},
        {{{"digestPublicKey", key}, {"maxFrameLength", 2147483643}, {"maxInflatedLength", 2147483643}}, {}},
        {{{"digestPublicKey", key}, {"maxFrameLength", 33}},
         {"maxFrameLength: expected a whole number from 34 to 2147483643"}},
        {{{"digestPublicKey", key}, {"maxFrameLength", 2147483644}},
         {"maxFrameLength: expected a whole number from 34 to 2147483643"}},
        {{{"digestPublicKey", key}, {"maxFrameLength", "1024"}},
         {"maxFrameLength: expected a whole number from 34 to 2147483643"}},
        {{{"digestPublicKey", key}, {"maxInflatedLength", 1.5}},
         {"maxInflatedLength: expected a whole number from 0 to 2147483643"}},
        {{{"digestPublicKey", key}, {"maxInflatedLength", -1}},
         {"maxInflatedLength: expected a whole number from 0 to 2147483643"}},
        {{{"digestPublicKey", key},
          {"unzipMaxEntries", 0},
          {"unzipMaxRatio", 100},
          {"unzipMaxTotalBytes", 1}},
         {}},
        {{{"digestPublicKey", key}, {"unzipMaxEntries", -1}},
         {"unzipMaxEntries: expected a whole number from 0 to 9223372036854775807"}},
        {{{"digestPublicKey", key}, {"unzipMaxTotalBytes", 18446744073709551615ull}},
         {"unzipMaxTotalBytes: expected a whole number from 0 to 9223372036854775807"}},
        {{{"digestPublicKey", key}, {"unzipMaxRatio", true}},
         {"unzipMaxRatio: expected a whole number from 0 to 9223372036854775807"}},
        {{{"digestPublicKey", key}, {"recvBufferSize", 1}, {"unzipRatioFromBytes", 0}, {"unzipFreeSpaceReserve", 0}},
         {}},
        {{{"digestPublicKey", key}, {"recvBufferSize", 0}},
         {"recvBufferSize: expected a whole number from 1 to 16777216"}},
        {{{"digestPublicKey", key}, {"recvBufferSize", 16777217}},
         {"recvBufferSize: expected a whole number from 1 to 16777216"}},
        {{{"digestPublicKey", key}, {"unzipFreeSpaceReserve", -1}},
         {"unzipFreeSpaceReserve: expected a whole number from 0 to 9223372036854775807"}},
        {{{"digestPublicKey", key}, {"facebookAppId", "123"}, {"attributionDebug", true}}, {}},
        {{{"digestPublicKey", key}, {"storeAppId", 123}}, {"storeAppId: expected a text"}},
        {{{"digestPublicKey", key}, {"attributionDebug", "yes"}}, {"attributionDebug: expected true or false"}},
        {{{"digestPublicKey", key}, {"updateServerHost", "http://127.0.0.1:8080"}}, {}},
        {{{"digestPublicKey", key}, {"updateServerHost", 8080}}, {"updateServerHost: expected a text"}},
        {{{"digestPublicKey", key}, {"someSdkId", 5}}, {}},  // keys the client does not read
        {{{"digestPublicKey", 1}, {"maxFrameLength", 1}},
         {"digestPublicKey: " + digits, "maxFrameLength: expected a whole number from 34 to 2147483643"}},
    };
    for (const Case& c : cases) {
        // The dump identifies the failing row, and EXPECT lets the remaining rows run.
        EXPECT_EQ(frame::CheckSettings(c.settings), c.problems) << c.settings.dump();
    }
}

}  // namespace
