#include "engine/player_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/application.h"
#include "engine/test/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

class PlayerPrefsTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir = fs::temp_directory_path() / ("prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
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
    EXPECT_FALSE(fs::exists(dir / "playerprefs.json.tmp"));
}

TEST_F(PlayerPrefsTest, ADamagedFileStartsEmptyAndIsReplaced) {
    std::ofstream(dir / "playerprefs.json") << "{\"FB_LOGIN\": {\"int\": 1";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("FB_LOGIN", 7), 7);
    EXPECT_EQ(Messages(engine::LogType::Warning).size(), 1u);
    engine::PlayerPrefs::SetInt("G_LOGIN", 0);
    engine::PlayerPrefs::Reload();
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("G_LOGIN"));
}

}  // namespace
