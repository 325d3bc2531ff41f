// The entry components: Main (the start scene's start-up), MainBattleTest (a battle-test start), and
// EditorMain and BattleEditorMain (editor scenes).
//
// Each start-up step that reaches another unit is a virtual operation of its own, so the order lives
// in one place (Awake and the routines below) and a test can stand in for any step.
#pragma once

#include <chrono>
#include <string>

#include "core/base.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "frame/scene_ui_references.h"
#include "resources/load_manager_utils.h"

namespace frame {

// The start-up orders of the managers, by registry name.
namespace ManagerOrder {
inline constexpr std::initializer_list<const char*> kMain = {
    "ResourceManager", "VirtualTextureManager", "LuaManager",    "HotfixCode",  "NetworkManager",
    "SoundManager",    "GameManager",           "ThreadManager", "EventManager"};
inline constexpr std::initializer_list<const char*> kBattleTest = {
    "ResourceManager", "LuaManager",    "HotfixCode",   "NetworkManager",       "SoundManager",
    "GameManager",     "ThreadManager", "EventManager", "VirtualTextureManager"};
inline constexpr std::initializer_list<const char*> kEditor = {
    "ResourceManager", "LuaManager", "SoundManager", "GameManager", "ThreadManager", "EventManager"};
inline constexpr std::initializer_list<const char*> kBattleEditor = {
    "LuaManager",  "NetworkManager", "SoundManager", "ResourceManager",
    "GameManager", "ThreadManager",  "EventManager", "VirtualTextureManager"};
}  // namespace ManagerOrder

class Main : public core::Base, public SceneUIReferences {
  public:
    static inline engine::Ref<Main> Instance;

    void ReadFields(const engine::ComponentFields& fields) override { ReadUIReferences(fields); }

    static constexpr const char* kMarkerFile = "pinkmarmalade";
    static constexpr const char* kLoadingModule = "Internal/Script/loading.dll.txt";
    // The first container's file name in the persistent data folder: the platform name and "_0.vq5".
    static std::string FirstContainerName() {
        return std::string(res::LoadManagerUtils::platformName) + "_0.vq5";
    }

    // Start-up at creation.
    void Awake() override;
    // The start-up routine: the platform start, then AppFacade.StartUp.
    void Start() override;

  protected:
    engine::Routine StartUpRoutine();
    engine::Routine PlatformStart();

    // The steps, in the order Awake and the routines call them.
    virtual void CancelStoredNotifications();
    virtual void AttachManagers();
    virtual void AppendFileSystem(const std::string& containerPath);
    virtual void CreateLogViewer();
    virtual void InitializeResources(const std::string& manifestBundle);
    virtual void InitHotfixDll(const std::string& path, const std::string& name,
                               const std::string& entryClass);
    virtual void StartFirebaseCheck();
    virtual void RegisterSignInChannels();
    virtual void InitAppsFlyer();
    virtual void StartUp();
};

class MainBattleTest : public core::Base, public SceneUIReferences {
  public:
    static inline std::chrono::system_clock::time_point startTime;

    void ReadFields(const engine::ComponentFields& fields) override { ReadUIReferences(fields); }

    void Start() override;

  private:
    engine::Routine BattleTestStart();
};

class EditorMain : public core::Base, public SceneUIReferences {
  public:
    static inline engine::Ref<EditorMain> Instance;

    void ReadFields(const engine::ComponentFields& fields) override { ReadUIReferences(fields); }
    void Awake() override;
    void OnDestroy() override;
};

class BattleEditorMain : public core::Base {
  public:
    void Start() override;
};

}  // namespace frame
