/*
 * Checks that settings are read by name and type with a fallback, and that a file that cannot be
 * used explains why. The settings are static, so each test ends with a Reset.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(Settings, ValuesOfTheRightTypeElseFallbacks) {
    ASSERT_TRUE(core::Settings::LoadFromText(R"({"host": "updates.example", "maxFrame": 1024, "odd": 5})"));
    EXPECT_EQ(core::Settings::Text("host"), "updates.example");
    EXPECT_EQ(core::Settings::Int("maxFrame", 7), 1024);
    EXPECT_EQ(core::Settings::Text("odd", "fallback"), "fallback");  // a number is not a text
    EXPECT_EQ(core::Settings::Int("host", 7), 7);                    // a text is not a number
    EXPECT_EQ(core::Settings::Int("absent", 7), 7);

    // Valid JSON, but not an object. The refused load also drops the earlier values, so "host" now
    // gives the fallback.
    EXPECT_FALSE(core::Settings::LoadFromText("[1, 2]"));
    EXPECT_EQ(core::Settings::Text("host", "none"), "none");
    EXPECT_FALSE(core::Settings::LoadFromText("{broken"));
    core::Settings::Reset();
}

// A settings file that cannot be used says why; text that is not JSON says where it stops being JSON.
TEST(Settings, ABadFileSaysWhereItIsBad) {
    // The process id keeps test runs at the same time from writing to one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vandrel_settings_" + std::to_string(::getpid()) + ".json");
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"{\n  \"digestPublicKey\": \"ab\",\n  \"maxFrameLength\": 10,,\n}",
         "line 3, column 24: not valid JSON"},
        {"{\"digestPublicKey\": ", "line 1, column 21: not valid JSON"},
        {"", "line 1, column 1: not valid JSON (the file is empty)"},
        {"[1, 2]", "the settings are not a JSON object"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before Load reads it.
        std::ofstream(file, std::ios::binary) << c.text;
        std::string why;
        EXPECT_FALSE(core::Settings::Load(file.string(), &why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
        EXPECT_EQ(core::Settings::All(), nlohmann::json::object()) << c.text;
    }
    std::ofstream(file, std::ios::binary) << "{\"host\": \"h\"}";
    EXPECT_TRUE(core::Settings::Load(file.string()));
    EXPECT_EQ(core::Settings::Text("host"), "h");
    std::filesystem::remove(file);
    core::Settings::Reset();
}

}  // namespace
