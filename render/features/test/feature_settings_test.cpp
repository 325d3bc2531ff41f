// Renderer-data settings read as their kind and range: a value outside them is refused with the
// setting's name, never cut, wrapped or turned into infinity.
#include "render/features/feature_settings.h"

#include <gtest/gtest.h>

namespace render {
namespace {

// Reads each value as a float, an int, a 32-bit mask and a vector, and compares which of the four
// reads are refused.
TEST(FeatureSettings, NumbersOutsideTheirKindAreRefusedByName) {
    using nlohmann::json;
    struct Case {
        json value;
        bool asFloat, asInt, asMask, asVector;
    };
    // A whole number written as 2000.0 still counts as an int, while 1.5 does not. 4294967295 is
    // the largest mask and too big for an int; one more would wrap to 0, and -1 would wrap to
    // 4294967295, so the mask refuses both. A vector needs three numbers that each fit a float.
    const Case cases[] = {
        {1.5, true, false, false, false},
        {3.4e38, true, false, false, false},
        {1e39, false, false, false, false},  // beyond a float
        {-1e39, false, false, false, false},
        {7, true, true, true, false},
        {2000.0, true, true, true, false},
        {-1, true, true, false, false},
        {4294967295ull, true, false, true, false},
        {4294967296ull, true, false, false, false},
        {"7", false, false, false, false},
        {json::array({0, 1, 0}), false, false, false, true},
        {json::array({0, 1e39, 0}), false, false, false, false},
        {json::array({0, 1}), false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const json settings = {{"s", c.value}};
        // The type of the argument picks the kind to read. A refusal has to be an exception that
        // names the setting.
        auto refused = [&](auto out) {
            try {
                ReadSetting(settings, "s", out);
                return false;
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find("setting s"), std::string::npos) << e.what();
                return true;
            }
        };
        EXPECT_EQ(!refused(0.0f), c.asFloat);
        EXPECT_EQ(!refused(0), c.asInt);
        EXPECT_EQ(!refused(std::uint32_t{0}), c.asMask);
        EXPECT_EQ(!refused(engine::Vector3()), c.asVector);
    }
}

}  // namespace
}  // namespace render
