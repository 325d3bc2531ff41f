// AppFacade: the one application facade over the manager registry, with typed getters and the
// shutting-down flag.
//
// The typed getters are templates whose type defaults to the manager's class, declared here only by name:
// the getter's body is compiled where it is called, by code that includes that manager's header, so this
// layer never depends on the layers whose managers it names.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/facade.h"
#include "core/manager_name.h"

namespace res {
class ResourceManager;
}
namespace net {
class NetworkManager;
}
namespace frame {
class GameManager;
class LuaManager;
class HotfixCodeManager;
class SoundManager;
}  // namespace frame

namespace core {

class ThreadManager;
class EventManager;

class AppFacade : public Facade {
  public:
    // The one facade, created on first use. Held by shared pointer so that a component that kept it
    // (Base::facade) stays valid after Destroy.
    static const std::shared_ptr<AppFacade>& Instance();
    // Forgets the instance; the registry keeps every manager.
    static void Destroy();

    // Clears isShuttingDown and runs "Restart" of the class "Loading" of the loading module.
    void StartUp();
    // The battle-test start (defined with the game states, which it switches).
    void StartBattleTest();
    // Loads the text-rendering settings asset from the bundle "internal/font.orvex3d" and installs it
    // as the active settings (defined with the resource manager's callers).
    static void LoadTMPSetting();

    // True from the moment the application starts to quit; the scripts may read and write it.
    static inline bool isShuttingDown = false;

    // How StartUp reaches a class-wide operation of a loaded hot-update module: installed by the
    // hot-update module manager. Answers false when the module, class or operation is missing.
    using ModuleOperationRunner = std::function<bool(
        const std::string& modulePath, const std::string& className, const std::string& operation)>;
    static void SetModuleOperationRunner(ModuleOperationRunner runner);

    static constexpr const char* kLoadingModulePath = "Internal/Script/loading.dll.txt";

    template <class T = frame::GameManager>
    T* gameManager() const {
        return GetManager<T>(ManagerName::Game);
    }
    template <class T = frame::LuaManager>
    T* luaManager() const {
        return GetManager<T>(ManagerName::Lua);
    }
    template <class T = frame::HotfixCodeManager>
    T* hotfixCodeManager() const {
        return GetManager<T>(ManagerName::HotfixCode);
    }
    template <class T = res::ResourceManager>
    T* resourceManager() const {
        return GetManager<T>(ManagerName::Resource);
    }
    template <class T = frame::SoundManager>
    T* soundManager() const {
        return GetManager<T>(ManagerName::Sound);
    }
    template <class T = net::NetworkManager>
    T* networkManager() const {
        return GetManager<T>(ManagerName::Network);
    }
    template <class T = ThreadManager>
    T* threadManager() const {
        return GetManager<T>(ManagerName::Thread);
    }
    template <class T = EventManager>
    T* eventManager() const {
        return GetManager<T>(ManagerName::Event);
    }
};

}  // namespace core
