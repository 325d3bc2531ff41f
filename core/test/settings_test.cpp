#include "core/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(Settings, ValuesOfTheRightTypeElseFallbacks) {
    ASSERT_TRUE(core::Settings::LoadFromText(R"({"host": "updates.example", "maxFrame": 1024, "odd": 5})"));
    EXPECT_EQ(core::Settings::Text("host"), "updates.example");
    EXPECT_EQ(core::Settings::Int("maxFrame", 7), 1024);
    EXPECT_EQ(core::Settings::Text("odd", "fallback"), "fallback");  // a number is not a text
    EXPECT_EQ(core::Settings::Int("host", 7), 7);                    // a text is not a number
    EXPECT_EQ(core::Settings::Int("absent", 7), 7);

    EXPECT_FALSE(core::Settings::LoadFromText("[1, 2]"));
    EXPECT_EQ(core::Settings::Text("host", "none"), "none");
    EXPECT_FALSE(core::Settings::LoadFromText("{broken"));
    core::Settings::Reset();
}

}  // namespace
