#include "frame/main.h"

#include <climits>
#include <filesystem>

#include "core/app_const.h"
#include "core/app_facade.h"
#include "engine/application.h"
#include "engine/firebase_app.h"
#include "engine/log.h"
#include "frame/hotfix_code_manager.h"
#include "frame/lua_manager.h"
#include "frame/managers.h"
#include "frame/reporter_lua_input.h"
#include "platform/local_notification_service.h"
#include "platform/platform_settings.h"
#include "platform/platform_utils_sharp.h"
#include "platform/push_message_manager.h"
#include "platform/signin/facebook_manager.h"
#include "platform/signin/google_sign_in_manager.h"
#include "resources/load_manager_utils.h"
#include "resources/resource_manager.h"

namespace frame {

// ---- Main: start-up at creation ----

void Main::Awake() {
    Instance = this;
    CancelStoredNotifications();
    // Throws when there is no "GameManager" object: the engine logs it and nothing below runs.
    AttachManagers();
    AppendFileSystem(engine::Application::persistentDataPath() + "/" + FirstContainerName());
    std::error_code error;
    if (std::filesystem::exists(
            std::filesystem::path(engine::Application::persistentDataPath()) / kMarkerFile, error))
        CreateLogViewer();
    InitializeResources("data");
    InitHotfixDll(kLoadingModule, "loading", "Loading");
}

void Main::Start() {
    StartCoroutine(StartUpRoutine());
}

engine::Routine Main::StartUpRoutine() {
    co_await PlatformStart();
    StartUp();
}

engine::Routine Main::PlatformStart() {
    try {
        StartFirebaseCheck();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Firebase Error ") + e.what());
    }
    co_await engine::NextFrame{};
    RegisterSignInChannels();
    InitAppsFlyer();
}

void Main::CancelStoredNotifications() {
    platform::LocalNotificationService::Inst().Init();
}

void Main::AttachManagers() {
    frame::AttachManagers(*facade(), ManagerOrder::kMain);
}

// A missing container file is no error.
void Main::AppendFileSystem(const std::string& containerPath) {
    if (auto* resources = facade()->resourceManager())
        resources->loadManager().AppendFileSystem(containerPath);
}

void Main::CreateLogViewer() {
    frame::CreateLogViewer();
}

void Main::InitializeResources(const std::string& manifestBundle) {
    if (auto* resources = facade()->resourceManager()) resources->Initialize(manifestBundle);
}

// Its result is not used: start-up goes on without the module.
void Main::InitHotfixDll(const std::string& path, const std::string& name, const std::string& entryClass) {
    if (auto* hotfix = facade()->hotfixCodeManager()) hotfix->InitHotfixDll(path, name, entryClass);
}

// The check's answer is handled on a thread-pool thread, which initialises push messaging there when
// every dependency is available. A missing task is ignored.
void Main::StartFirebaseCheck() {
    auto check = engine::FirebaseApp::Get()->CheckAndFixDependenciesAsync();
    if (!check) return;
    check.ContinueWith([](const engine::Task<engine::DependencyStatus>& task) {
        const engine::DependencyStatus status = task.Result();
        const std::string name = engine::DependencyStatusName(status);
        engine::Debug::Log("dependencyStatus " + name);
        if (status != engine::DependencyStatus::Available) {
            engine::Debug::LogError("Could not resolve all Firebase dependencies: " + name);
            return;
        }
        engine::FirebaseApp::Get()->DefaultInstance();
        engine::Debug::Log("PushMessageManager.Init");
        platform::PushMessageManager::Init();
    });
}

void Main::RegisterSignInChannels() {
    platform::AppleSignInManager::Register();
    platform::GoogleSignInManager::Register();
    platform::FacebookManager::Register();
}

// The developer key and the store's application id are build settings; neither is logged.
void Main::InitAppsFlyer() {
    const platform::PlatformSettings settings = platform::PlatformSettings::Read();
    platform::PlatformUtilsSharp::InitAppsFlyer(settings.attributionDevKey, settings.storeAppId);
}

void Main::StartUp() {
    facade()->StartUp();
}

// ---- MainBattleTest ----

void MainBattleTest::Start() {
    startTime = std::chrono::system_clock::now();
    StartCoroutine(BattleTestStart());
}

engine::Routine MainBattleTest::BattleTestStart() {
    co_await engine::NextFrame{};
    engine::Logger::SetFilter(engine::LogType::Log);
    facade()->StartBattleTest();
}

// ---- Editor entries ----

void EditorMain::Awake() {
    Instance = this;
    frame::AttachManagers(*facade(), ManagerOrder::kEditor);
    res::LoadManagerUtils::loadFromEditor = true;
    core::VersionInfo::onlinePatchVer = INT32_MAX;
}

void EditorMain::OnDestroy() {
    // The Lua state goes first, while the managers its scripts reach still exist.
    if (auto* lua = core::AppFacade::Instance()->luaManager()) lua->DestroyLua();
    core::AppFacade::Destroy();
}

void BattleEditorMain::Start() {
    frame::CreateLogViewer();
    frame::AttachManagers(*facade(), ManagerOrder::kBattleEditor);
}

}  // namespace frame
