#include "frame/main.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/app_const.h"
#include "core/un_destroy.h"
#include "engine/application.h"
#include "engine/component_types.h"
#include "engine/scene_manager.h"
#include "frame/component_registry.h"
#include "frame/game_manager.h"
#include "frame/lua_manager.h"
#include "frame/test/frame_fixture.h"
#include "resources/load_manager_utils.h"

namespace {

namespace fs = std::filesystem;
using Trace = std::vector<std::string>;

Trace* trace = nullptr;
bool firebaseFails = false;

// Main with every step that reaches another unit recorded; manager attachment still happens.
class RecordingMain : public frame::Main {
  protected:
    void CancelStoredNotifications() override { trace->push_back("cancel notifications"); }
    void AttachManagers() override {
        trace->push_back("attach managers");
        Main::AttachManagers();
    }
    void AppendFileSystem(const std::string& path) override {
        trace->push_back("append " + fs::path(path).filename().string());
    }
    void CreateLogViewer() override { trace->push_back("log viewer"); }
    void InitializeResources(const std::string& manifest) override {
        trace->push_back("initialize " + manifest);
    }
    void InitHotfixDll(const std::string& path, const std::string& name, const std::string& entry) override {
        trace->push_back("hotfix " + path + " " + name + " " + entry);
    }
    void StartFirebaseCheck() override {
        trace->push_back("firebase");
        if (firebaseFails) throw std::runtime_error("no play services");
    }
    void RegisterSignInChannels() override { trace->push_back("sign-in"); }
    void InitAppsFlyer() override { trace->push_back("appsflyer"); }
    void StartUp() override { trace->push_back("StartUp"); }
};

class MainTest : public frametest::FrameTest {
  protected:
    void SetUp() override {
        FrameTest::SetUp();
        trace = &recorded;
        firebaseFails = false;
        dir = fs::temp_directory_path() / ("main_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine::Application::SetPersistentDataPath(dir.string());
    }
    void TearDown() override {
        FrameTest::TearDown();
        fs::remove_all(dir);
        trace = nullptr;
    }
    Trace recorded;
    fs::path dir;
};

const Trace kCreation = {"cancel notifications", "attach managers", "append android_0.vq5"};
const Trace kAfterMarker = {"initialize data", "hotfix Internal/Script/loading.dll.txt loading Loading"};

TEST_F(MainTest, StartUpAtCreationRunsItsStepsInOrder) {
    struct Case {
        const char* what;
        bool marker;
        Trace expected;
    };
    Trace without = kCreation, with = kCreation;
    without.insert(without.end(), kAfterMarker.begin(), kAfterMarker.end());
    with.push_back("log viewer");
    with.insert(with.end(), kAfterMarker.begin(), kAfterMarker.end());
    for (const Case& c :
         {Case{"marker file absent", false, without}, Case{"marker file present", true, with}}) {
        SCOPED_TRACE(c.what);
        recorded.clear();
        if (c.marker) std::ofstream(dir / "pinkmarmalade") << "";
        auto* main = host->AddComponent<RecordingMain>();
        EXPECT_EQ(recorded, c.expected) << "all of it before AddComponent returns";
        EXPECT_EQ(frame::Main::Instance.get(), main);
        EXPECT_NE(core::AppFacade::Instance()->gameManager(), nullptr);
        player->DestroyNow(main);
    }
}

TEST_F(MainTest, WithoutTheGameManagerObjectStartUpStopsAtTheFirstAttach) {
    player->DestroyNow(host);
    auto* other = engine::GameObject::Create("Start");
    other->AddComponent<RecordingMain>();
    EXPECT_EQ(recorded, (Trace{"cancel notifications", "attach managers"}));
    ASSERT_EQ(Messages(engine::LogType::Exception).size(), 1u);
    EXPECT_NE(Messages(engine::LogType::Exception)[0].find("GameManager"), std::string::npos);
}

TEST_F(MainTest, TheFirstFramesRunThePlatformStartThenStartUp) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "firebase check fails" : "firebase check starts");
        firebaseFails = fails;
        auto* main = host->AddComponent<RecordingMain>();
        recorded.clear();
        Frame();
        EXPECT_EQ(recorded, (Trace{"firebase"}));
        Frame();
        EXPECT_EQ(recorded, (Trace{"firebase", "sign-in", "appsflyer", "StartUp"}));
        player->DestroyNow(main);
    }
    EXPECT_EQ(Messages(engine::LogType::Error),
              (std::vector<std::string>{"Firebase Error no play services"}));
}

TEST_F(MainTest, BattleTestStartSwitchesToItsStartUpState) {
    res::LoadManagerUtils::loadFromEditor = false;
    core::VersionInfo::onlinePatchVer = 0;
    core::AppFacade::isShuttingDown = true;
    engine::Logger::SetFilter(engine::LogType::Error);
    host->AddComponent<frame::MainBattleTest>();
    Frame();  // first frame: the routine starts and yields
    EXPECT_EQ(core::AppFacade::Instance()->gameManager(), nullptr);
    Frame();  // StartBattleTest
    auto* game = core::AppFacade::Instance()->gameManager();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(engine::Logger::Filter(), engine::LogType::Log);
    EXPECT_FALSE(core::AppFacade::isShuttingDown);
    EXPECT_TRUE(res::LoadManagerUtils::loadFromEditor);
    EXPECT_EQ(core::VersionInfo::onlinePatchVer, INT32_MAX);
    EXPECT_EQ(game->CurrentStateName(), "");
    Frame();
    Frame();
    EXPECT_EQ(game->CurrentStateName(), "ProcInitBattleTest");
    res::LoadManagerUtils::loadFromEditor = false;
    core::VersionInfo::onlinePatchVer = 0;
}

TEST_F(MainTest, ScenesFromDataCarryTheEntryComponents) {
    frame::RegisterSceneComponentTypes();
    engine::SceneManager::RegisterScene(
        {"battle", {{"Battle", {"MainBattleTest"}}, {"Systems", {"UnDestroy", "FirstExecution"}}}});
    engine::SceneManager::LoadScene("battle");
    Frame();
    auto* systems = engine::GameObject::Find("Systems");
    ASSERT_NE(systems, nullptr);
    EXPECT_NE(systems->GetComponent<core::FirstExecution>(), nullptr);
    EXPECT_NE(engine::GameObject::Find("Battle")->GetComponent<frame::MainBattleTest>(), nullptr);
    Frame();
    EXPECT_TRUE(systems->survivesSceneLoads()) << "UnDestroy's first frame";
    EXPECT_NE(core::AppFacade::Instance()->gameManager(), nullptr) << "the battle-test start ran";
    res::LoadManagerUtils::loadFromEditor = false;
    core::VersionInfo::onlinePatchVer = 0;
    engine::Logger::SetFilter(engine::LogType::Log);
}

TEST_F(MainTest, EntryComponentsFindTheirUICameraAndCanvasRootAtTheirFirstFrame) {
    frame::RegisterSceneComponentTypes();
    struct Case {
        std::string cameraPath;
        std::string canvasPath;
        bool camera;  // whether UICamera is found
        bool canvas;
        bool references = false;  // given as object references rather than the older plain-text paths
    };
    const std::vector<Case> cases = {
        {"UI/UICamera", "UI/Canvas", true, true, true},
        {"UI/UICamera", "UI/Canvas", true, true},
        {"UI/Canvas", "UI/Nothing", false, false},  // an object without a camera; a path naming nothing
        {"", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraPath + " " + c.canvasPath + (c.references ? " as references" : ""));
        engine::ComponentFields fields;
        auto set = [&](const char* field, const std::string& path) {
            if (path.empty()) return;
            if (c.references)
                fields.Set(field, engine::ObjectReference{path});
            else
                fields.Set(field, path);
        };
        set("UICamera", c.cameraPath);
        set("UICanvasRoot", c.canvasPath);
        engine::SceneObject battle{"Battle", {engine::SceneComponent("MainBattleTest", fields)}};
        engine::SceneObject ui{"UI", {}};
        engine::SceneObject camera{"UICamera", {"Camera"}};
        camera.parent = 1;
        engine::SceneObject canvas{"Canvas", {}};
        canvas.parent = 1;
        // The entry object comes first: its camera does not exist yet when its fields are read.
        engine::SceneManager::RegisterScene({"battle", {battle, ui, camera, canvas}});
        engine::SceneManager::LoadScene("battle");
        Frame();
        auto* entry = engine::GameObject::Find("Battle")->GetComponent<frame::MainBattleTest>();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->UICamera.get() != nullptr, c.camera);
        if (c.camera) {
            EXPECT_EQ(entry->UICamera->gameObject(), engine::GameObject::Find("UI/UICamera"));
        }
        EXPECT_EQ(entry->UICanvasRoot.get() != nullptr, c.canvas);
        if (c.canvas) {
            EXPECT_EQ(entry->UICanvasRoot.get(), engine::GameObject::Find("UI/Canvas")->transform());
        }
    }
    res::LoadManagerUtils::loadFromEditor = false;
    core::VersionInfo::onlinePatchVer = 0;
    engine::Logger::SetFilter(engine::LogType::Log);
}

TEST_F(MainTest, AnEditorStartClosesTheLuaStateThenForgetsTheFacadeWhenDestroyed) {
    auto* editor = host->AddComponent<frame::EditorMain>();
    EXPECT_TRUE(res::LoadManagerUtils::loadFromEditor);
    auto* lua = core::AppFacade::Instance()->luaManager();
    ASSERT_NE(lua, nullptr);
    lua->InitStart();
    // The state's last collection notes whether the facade was still the one the editor start used.
    static const core::AppFacade* before;
    static bool closedUnderTheSameFacade;
    before = core::AppFacade::Instance().get();
    closedUnderTheSameFacade = false;
    const auto keep = core::AppFacade::Instance();  // so a new facade cannot take its address
    lua_pushcfunction(lua->lua()->L(), [](lua_State*) {
        closedUnderTheSameFacade = core::AppFacade::Instance().get() == before;
        return 0;
    });
    lua_setglobal(lua->lua()->L(), "probe");
    lua->lua()->DoString("local p = newproxy(true) getmetatable(p).__gc = function() probe() end keep = p", "probe");

    player->DestroyNow(editor);
    EXPECT_FALSE(lua->HasLuaState());
    EXPECT_TRUE(closedUnderTheSameFacade) << "the Lua state closes before the facade is forgotten";
    EXPECT_NE(core::AppFacade::Instance().get(), before) << "the facade is forgotten";
    res::LoadManagerUtils::loadFromEditor = false;
    core::VersionInfo::onlinePatchVer = 0;
}

}  // namespace
