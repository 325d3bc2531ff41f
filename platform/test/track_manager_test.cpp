// The analytics fan-out against its three fakes, and the numbers it reads, also under a locale with a
// decimal comma.
#include "platform/track_manager.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "binding/lua_error.h"
#include "binding/lua_state.h"
#include "platform/invariant_number.h"
#include "platform/platform_wrappers.h"
#include "platform/test/platform_fixture.h"

namespace {

using engine::TextMap;
using platform::TrackManager;
using Lines = std::vector<std::string>;

class TrackManagerTest : public platformtest::PlatformTest {
  protected:
    // What each fake received, one line per event.
    Lines Sent() {
        // Lines come grouped by fake, not in the order sent: attribution, firebase, purchases,
        // then app events. Expected lists must follow that grouping.
        Lines out;
        for (const auto& e : attribution->Events()) {
            // "(none)" tells a missing map from an empty one, which prints the bare name.
            std::string line = "attribution " + e.name + (e.values ? "" : " (none)");
            if (e.values)
                for (const auto& [k, v] : *e.values) line += " " + k + "=" + v;
            out.push_back(line);
        }
        // Missing parameters get no mark here, so a firebase event without parameters and one with
        // an empty list print alike.
        for (const auto& e : analytics->events) {
            std::string line = "firebase " + e.name;
            if (e.parameters)
                for (const auto& p : *e.parameters) {
                    // Quotes show which type was sent: level=3.000000 is a double, value='abc' a
                    // string.
                    if (auto* s = std::get_if<std::string>(&p.value))
                        line += " " + p.name + "='" + *s + "'";
                    else
                        line += " " + p.name + "=" + std::to_string(std::get<double>(p.value));
                }
            out.push_back(line);
        }
        for (const auto& p : facebook->purchases)
            out.push_back("purchase " + std::to_string(p.value) + " " + p.currency);
        for (const auto& e : facebook->appEvents) {
            std::string line = "appevent " + e.name + (e.parameters ? "" : " (none)");
            // std::get throws when the value is not a string, so a number passed to this fake
            // fails the test.
            if (e.parameters)
                for (const auto& [k, v] : *e.parameters)
                    line += " " + k + "='" + std::get<std::string>(v) + "'";
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(TrackManagerTest, FanOutByType) {
    struct Case {
        const char* what;
        std::optional<std::string> name;
        int type;
        std::optional<TextMap> values;
        Lines sent;
    };
    // One map serves several types that read it differently: on firebase "level" becomes the
    // number 3, while "abc" passes because the key "value" stays text.
    const TextMap some = {{"level", "3"}, {"value", "abc"}};
    // The "FbTrackPrice" rows cover both outcomes of that name: a filled Price becomes a purchase
    // and the Sku is left out, while an empty or missing Price, or no values, gives an app event.
    // The bare "attribution open" shows that absent values arrive there as an empty map.
    const std::vector<Case> cases = {
        {"no name", std::nullopt, 2, some, {}},
        {"empty name", "", 2, some, {}},
        {"attribution", "lvl", 1, some, {"attribution lvl level=3 value=abc"}},
        {"attribution without values", "open", 1, std::nullopt, {"attribution open"}},
        {"firebase", "lvl", 2, some, {"firebase lvl level=3.000000 value='abc'"}},
        {"firebase without values", "open", 2, std::nullopt, {"firebase open"}},
        {"firebase exponent", "big", 2, TextMap{{"n", "-2.5E+2"}}, {"firebase big n=-250.000000"}},
        {"purchase",
         "FbTrackPrice",
         3,
         TextMap{{"Sku", "gem"}, {"Price", "4.99"}},
         {"purchase 4.990000 USD"}},
        {"purchase at the float limit",
         "FbTrackPrice",
         3,
         TextMap{{"Price", "3.4028235e38"}},
         {"purchase " + std::to_string(std::numeric_limits<float>::max()) + " USD"}},
        {"purchase with an empty price",
         "FbTrackPrice",
         3,
         TextMap{{"Price", ""}, {"Sku", "gem"}},
         {"appevent FbTrackPrice Price='' Sku='gem'"}},
        {"purchase without a price",
         "FbTrackPrice",
         3,
         TextMap{{"Sku", "gem"}},
         {"appevent FbTrackPrice Sku='gem'"}},
        {"app event", "open", 3, TextMap{{"where", "menu"}}, {"appevent open where='menu'"}},
        {"app event without values", "FbTrackPrice", 3, std::nullopt, {"appevent FbTrackPrice (none)"}},
        {"other type", "open", 4, some, {}},
        {"type 0", "open", 0, some, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh fakes are registered before each call, so events of an earlier row do not show up
        // in Sent().
        attribution = std::make_shared<engine::testing::FakeAttributionSdk>();
        analytics = std::make_shared<engine::testing::FakeFirebaseAnalytics>();
        facebook = std::make_shared<engine::testing::FakeFacebookSdk>();
        engine::AttributionSdk::Set(attribution);
        engine::FirebaseAnalytics::Set(analytics);
        engine::FacebookSdk::Set(facebook);
        TrackManager::TrackEvent(c.name, c.type, c.values);
        EXPECT_EQ(Sent(), c.sent);
    }
}

TEST_F(TrackManagerTest, ANonNumberFailsTheCallAndSendsNothing) {
    // "ok" is read before "bad" fails, so an event sent with the parameters gathered so far would
    // be caught below.
    EXPECT_THROW(TrackManager::TrackEvent("lvl", 2, TextMap{{"ok", "1"}, {"bad", "x"}}),
                 std::invalid_argument);
    EXPECT_THROW(TrackManager::TrackEvent("FbTrackPrice", 3, TextMap{{"Price", "4,99"}}),
                 std::invalid_argument);
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the price is refused
    // instead of becoming infinity.
    EXPECT_THROW(TrackManager::TrackEvent("FbTrackPrice", 3, TextMap{{"Price", "1e39"}}),
                 std::invalid_argument);
    EXPECT_EQ(Sent(), Lines{});

    binding::LuaState lua;
    platform::RegisterPlatformWrappers(lua.L());
    // The std::invalid_argument thrown inside the wrapper comes out of DoString as a LuaError.
    EXPECT_THROW(lua.DoString("TrackManager.TrackEvent('lvl', 2, {n = 'NaN'})", "nan"), binding::LuaError);
    // The Lua number 7 is read as the text "7" and parsed to 7.0. The missing third argument
    // counts as no values. Running both on the same state also shows that it still works after the
    // error.
    lua.DoString("TrackManager.TrackEvent('lvl', 2, {n = 7})\nTrackManager.TrackEvent('open', 1)", "ok");
    // The attribution line stands first although it was sent second, because Sent() groups by
    // fake.
    EXPECT_EQ(Sent(), (Lines{"attribution open", "firebase lvl n=7.000000"}));
}

// The numbers as the analytics parameters write them; run under the C locale and a decimal-comma one.
void CheckNumberTable() {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // Overflow and underflow differ: "1e400" is refused, while "1e-400" is accepted as zero, and a
    // zero mantissa stays zero under a huge exponent. One side of the point may lack digits (".5",
    // "5."), but not both, and an exponent needs at least one digit. Grouping commas, blanks, hex
    // and digits outside ASCII are refused.
    const std::vector<Case> cases = {
        {"3", 3.0},
        {"-3", -3.0},
        {"+3", 3.0},
        {"4.99", 4.99},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e3", 1000.0},
        {"1E-2", 0.01},
        {"-2.5e+2", -250.0},
        {"007", 7.0},
        {"1e-400", 0.0},
        {"0e999999", 0.0},
        {"1e400", std::nullopt},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"e3", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"4,99", std::nullopt},
        {"1,000", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.2.3", std::nullopt},
        {"NaN", std::nullopt},
        {"nan", std::nullopt},
        {"Infinity", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"0x10", std::nullopt},
        {"--1", std::nullopt},
        {"1e3.5", std::nullopt},
        {"abc", std::nullopt},
        {"١", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        auto got = platform::ParseInvariantDouble(c.text);
        // A mismatch here leaves just this helper, so the optional is not read when empty and the
        // locale test still goes on to restore the locale.
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
    // Single precision is read as such: the texts of the largest float are accepted, and nothing is
    // rounded twice through a double.
    const float kMax = std::numeric_limits<float>::max();
    struct FloatCase {
        const char* text;
        std::optional<float> value;
    };
    // 16777217.000000001 lies just above the midpoint of the floats 16777216 and 16777218, so it
    // rounds up. A double would first drop the tiny rest, leaving an exact tie that rounds to the
    // even 16777216. Both long texts of kMax round to the same float.
    const FloatCase floats[] = {
        {"4.99", 4.99f},          {"3.4028235e38", kMax},   {"3.40282347e38", kMax},
        {"-3.4028235e38", -kMax}, {"3.5e38", std::nullopt}, {"16777217.000000001", 16777218.0f},
        {"1e-50", 0.0f},          {"4,99", std::nullopt},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(std::string("float '") + c.text + "'");
        // Comparing the optionals covers refusal too: two empty ones are equal, an empty and a
        // filled one are not.
        EXPECT_EQ(platform::ParseInvariantFloat(c.text), c.value);
    }
    // -0.0 equals 0.0 in a comparison, so the table cannot see the sign that an underflowing
    // negative number keeps.
    EXPECT_TRUE(std::signbit(platform::ParseInvariantDouble("-1e-400").value()));
}

TEST(InvariantNumber, ReadsTheFixedFormOnly) {
    CheckNumberTable();
}

TEST(InvariantNumber, ReadsTheSameUnderADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The text is copied because a later setlocale call may overwrite the storage the pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
    const char* set = nullptr;
    // Systems spell the same locale differently; the first name that setlocale accepts is used.
    for (const char* name : names)
        if ((set = std::setlocale(LC_ALL, name))) break;
    ASSERT_NE(set, nullptr) << "the German locale is missing: run scripts/bootstrap";
    // This switches the C++ global locale as well, so a parser built on streams would meet the
    // comma just as one built on strtod would.
    std::locale::global(std::locale(set));
    // Without a comma in force, the table would pass here without proving anything new.
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    CheckNumberTable();
    // The order matters: setting the classic C++ locale also resets the C locale to "C", so the
    // saved C locale has to be put back afterwards.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
