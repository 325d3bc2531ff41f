/*
 * Stores preferences in a directory made for the running test and reads them back after a Reload,
 * which drops the values in memory so that later reads come from the file. The cases cover typed
 * values, a damaged file and text that is not valid UTF-8.
 */
#include "engine/player_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/application.h"
#include "engine/test/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and the test name keep test processes that run side by side out of one
        // another's files.
        dir = fs::temp_directory_path() / ("prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
        // The preferences are shared by the whole process, so values kept from an earlier test
        // must go once the path has changed.
        engine::PlayerPrefs::Reload();
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    fs::path dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveAReloadWithTheirTypes) {
    engine::PlayerPrefs::SetInt("FB_LOGIN", 1);
    engine::PlayerPrefs::SetFloat("volume", 0.25f);
    engine::PlayerPrefs::SetString("NotificationList", "3=7");
    engine::PlayerPrefs::SetInt("gone", 5);
    engine::PlayerPrefs::DeleteKey("gone");
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FB_LOGIN"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(engine::PlayerPrefs::GetString("NotificationList"), "3=7");
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("gone"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("NotificationList", -1), -1) << "another type reads as the default";
    EXPECT_EQ(engine::PlayerPrefs::GetString("missing", "d"), "d");
    // No temporary file may stay behind once the values are written.
    EXPECT_FALSE(fs::exists(dir / "playerprefs.json.tmp"));
}

TEST_F(PlayerPrefsTest, ADamagedFileStartsEmptyAndIsReplaced) {
    // The text lacks its last two closing braces. It is written after SetUp's Reload and still
    // noticed, so the file is opened by the first read after a Reload, not by Reload itself.
    std::ofstream(dir / "playerprefs.json") << "{\"FB_LOGIN\": {\"int\": 1";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FB_LOGIN", 7), 7);
    EXPECT_EQ(Messages(engine::LogType::Warning).size(), 1u);
    engine::PlayerPrefs::SetInt("G_LOGIN", 0);
    engine::PlayerPrefs::Reload();
    // Asks for the key, not the value, because the stored 0 would look the same as GetInt's result
    // for a missing key.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("G_LOGIN"));
}

// Text that is not UTF-8 cannot be written to the file: it is refused at Set with an error naming the
// key, and what was stored before or is stored after stays.
TEST_F(PlayerPrefsTest, TextThatCannotBeStoredIsRefusedAndNothingIsLost) {
    engine::PlayerPrefs::SetString("NotificationList", "a");
    try {
        engine::PlayerPrefs::SetString("NotificationList", "a=\xff");
        ADD_FAILURE() << "stored";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"NotificationList\""), std::string::npos) << e.what();
    }
    // Keys are held to the same rule as values.
    EXPECT_THROW(engine::PlayerPrefs::SetInt("key\xc0\xaf", 1), std::invalid_argument);  // an overlong "/"
    EXPECT_FALSE(engine::PlayerPrefs::IsStorableText("\xed\xa0\x80"));                   // a surrogate
    EXPECT_TRUE(engine::PlayerPrefs::IsStorableText("été \xf0\x9f\x99\x82"));
    engine::PlayerPrefs::SetInt("FB_LOGIN", 1);
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetString("NotificationList"), "a");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FB_LOGIN"), 1);
}

}  // namespace
