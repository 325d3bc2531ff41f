// Script wrappers of the manager registry: argument checks, the call, the results.
#include "core/app_facade_lua.h"

#include <memory>
#include <string>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/app_const.h"
#include "core/app_facade.h"
#include "core/base.h"

namespace core {

void PushManagerObject(lua_State* L, engine::Object* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    if (const binding::ClassInfo* cls = binding::detail::FindClass(typeid(*object))) {
        binding::PushObjectBox(L, dynamic_cast<void*>(object), cls, nullptr, {}, false, object->liveness());
    } else if (auto* manager = dynamic_cast<Manager*>(object)) {
        binding::PushObject(L, manager);
    } else if (auto* base = dynamic_cast<Base*>(object)) {
        binding::PushObject(L, base);
    } else {
        lua_pushnil(L);
    }
}

namespace {

using binding::CheckArgs;
// The facade the call is made on: an instance of Facade or AppFacade.
using Self = binding::Self<Facade>;

int AddManager(lua_State* L) {
    auto [self, name, manager] = CheckArgs<Self, std::string, Base*>(L);
    self->AddManager(name, manager);
    return 0;
}
int GetManagerByName(lua_State* L) {
    auto [self, name] = CheckArgs<Self, std::string>(L);
    PushManagerObject(L, self->GetManagerByName(name));
    return 1;
}

AppFacade* App(lua_State* L) {
    return binding::CheckSelf<AppFacade>(L);
}

// The typed getters: the registry entry under the getter's name, as the class the scripts know.
template <const char* const* Name>
int GetTyped(lua_State* L) {
    PushManagerObject(L, App(L)->GetManagerByName(*Name));
    return 1;
}
constexpr const char* kGame = ManagerName::Game;
constexpr const char* kLua = ManagerName::Lua;
constexpr const char* kHotfix = ManagerName::HotfixCode;
constexpr const char* kResource = ManagerName::Resource;
constexpr const char* kSound = ManagerName::Sound;
constexpr const char* kNetwork = ManagerName::Network;
constexpr const char* kThread = ManagerName::Thread;
constexpr const char* kEvent = ManagerName::Event;

}  // namespace

void RegisterAppFacadeWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("LuaFramework");

    r.BeginClass<Base>("Base");
    r.EndClass();
    r.BeginClass<Manager, Base>("Manager");
    r.EndClass();

    r.BeginClass<Facade>("Facade");
    r.RegFunction("AddManager", AddManager);
    r.RegFunction("GetManagerByName", GetManagerByName);
    r.Method<&Facade::RemoveManager>("RemoveManager");
    r.Property<&Facade::AppGameManager>("AppGameManager");
    r.EndClass();

    r.BeginClass<AppFacade, Facade>("AppFacade");
    r.Constructor<AppFacade>("New");
    r.Function<&AppFacade::Destroy>("Destroy");
    r.Method<&AppFacade::StartUp>("StartUp");
    r.Method<&AppFacade::StartBattleTest>("StartBattleTest");
    r.Function<&AppFacade::LoadTMPSetting>("LoadTMPSetting");
    r.StaticProperty<&AppFacade::Instance>("Instance");
    r.StaticProperty<&AppFacade::isShuttingDown>("isShuttingDown");
    r.RegVar("gameManager", GetTyped<&kGame>, nullptr);
    r.RegVar("luaManager", GetTyped<&kLua>, nullptr);
    r.RegVar("hotfixCodeManager", GetTyped<&kHotfix>, nullptr);
    r.RegVar("resourceManager", GetTyped<&kResource>, nullptr);
    r.RegVar("soundManager", GetTyped<&kSound>, nullptr);
    r.RegVar("networkManager", GetTyped<&kNetwork>, nullptr);
    r.RegVar("threadManager", GetTyped<&kThread>, nullptr);
    r.RegVar("eventManager", GetTyped<&kEvent>, nullptr);
    r.EndClass();

    r.BeginClass<AppConst>("AppConst");
    r.Constructor<AppConst>("New");
    r.RegConstant("channelName", AppConst::channelName);
    r.StaticProperty<&AppConst::updateServerUrl>("updateServerUrl");
    r.StaticProperty<&AppConst::configUrl>("configUrl");
    r.StaticProperty<&AppConst::ConfigPath>("ConfigPath");
    r.RegConstant("DebugMode", AppConst::DebugMode);
    r.RegConstant("ExampleMode", AppConst::ExampleMode);
    r.RegConstant("UpdateMode", AppConst::UpdateMode);
    r.RegConstant("LuaByteMode", AppConst::LuaByteMode);
    r.RegConstant("LuaBundleMode", AppConst::LuaBundleMode);
    r.RegConstant("AppName", AppConst::AppName);
    r.RegConstant("LuaTempDir", AppConst::LuaTempDir);
    r.RegConstant("AppPrefix", AppConst::AppPrefix);
    r.RegConstant("ExtName", AppConst::ExtName);
    r.RegConstant("AssetDir", AppConst::AssetDir);
    r.RegConstant("WebUrl", AppConst::WebUrl);
    r.StaticProperty<&AppConst::FrameworkRoot>("FrameworkRoot");
    r.EndClass();

    r.BeginClass<VersionInfo>("VersionInfo");
    r.Constructor<VersionInfo>("New");
    r.StaticProperty<&VersionInfo::urlConfigStr>("urlConfigStr");
    r.StaticProperty<&VersionInfo::onlineVersionInfo>("onlineVersionInfo");
    r.StaticProperty<&VersionInfo::resVersion>("resVersion");
    r.StaticProperty<&VersionInfo::localPatchVer>("localPatchVer");
    r.StaticProperty<&VersionInfo::onlinePatchVer>("onlinePatchVer");
    r.StaticProperty<&VersionInfo::dataVer>("dataVer");
    r.StaticProperty<&VersionInfo::cppVersion>("cppVersion");
    r.StaticProperty<&VersionInfo::coreVersion>("coreVersion");
    r.StaticProperty<&VersionInfo::buildVersion>("buildVersion");
    r.StaticProperty<&VersionInfo::bundleVersion>("bundleVersion");
    r.EndClass();

    r.EndModule();
}

}  // namespace core
