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

using binding::Check;
using binding::Push;

// The facade the call is made on: an instance of Facade or AppFacade.
Facade* Self(lua_State* L) {
    return Check<Facade*>(L, 1);
}

int AddManager(lua_State* L) {
    Facade* self = Self(L);
    std::string name = Check<std::string>(L, 2);
    self->AddManager(name, Check<Base*>(L, 3));
    return 0;
}
int GetManagerByName(lua_State* L) {
    PushManagerObject(L, Self(L)->GetManagerByName(Check<std::string>(L, 2)));
    return 1;
}
int RemoveManager(lua_State* L) {
    Self(L)->RemoveManager(Check<std::string>(L, 2));
    return 0;
}
int GetAppGameManager(lua_State* L) {
    Push(L, Self(L)->AppGameManager());
    return 1;
}

int NewAppFacade(lua_State* L) {
    Push(L, std::make_shared<AppFacade>());
    return 1;
}
int GetInstance(lua_State* L) {
    Push(L, AppFacade::Instance());
    return 1;
}
int DestroyFacade(lua_State*) {
    AppFacade::Destroy();
    return 0;
}
AppFacade* App(lua_State* L) {
    return Check<AppFacade*>(L, 1);
}
int StartUp(lua_State* L) {
    App(L)->StartUp();
    return 0;
}
int LoadTMPSetting(lua_State*) {
    AppFacade::LoadTMPSetting();
    return 0;
}
int StartBattleTest(lua_State* L) {
    App(L)->StartBattleTest();
    return 0;
}
int GetShuttingDown(lua_State* L) {
    Push(L, AppFacade::isShuttingDown);
    return 1;
}
int SetShuttingDown(lua_State* L) {
    AppFacade::isShuttingDown = Check<bool>(L, 1);
    return 0;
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

int NewAppConst(lua_State* L) {
    Push(L, std::make_shared<AppConst>());
    return 1;
}
int GetUpdateServerUrl(lua_State* L) {
    Push(L, AppConst::updateServerUrl());
    return 1;
}
int GetConfigUrl(lua_State* L) {
    Push(L, AppConst::configUrl);
    return 1;
}
int SetConfigUrl(lua_State* L) {
    AppConst::configUrl = Check<std::string>(L, 1);
    return 0;
}
int GetConfigPath(lua_State* L) {
    Push(L, AppConst::ConfigPath);
    return 1;
}
int SetConfigPath(lua_State* L) {
    AppConst::ConfigPath = Check<std::string>(L, 1);
    return 0;
}
int GetFrameworkRoot(lua_State* L) {
    Push(L, AppConst::FrameworkRoot());
    return 1;
}

int NewVersionInfo(lua_State* L) {
    Push(L, std::make_shared<VersionInfo>());
    return 1;
}
template <std::optional<std::string>* Field>
int GetText(lua_State* L) {
    Push(L, *Field);
    return 1;
}
template <std::optional<std::string>* Field>
int SetText(lua_State* L) {
    *Field = Check<std::optional<std::string>>(L, 1);
    return 0;
}
template <std::int32_t* Field>
int GetInt(lua_State* L) {
    Push(L, *Field);
    return 1;
}
template <std::int32_t* Field>
int SetInt(lua_State* L) {
    *Field = Check<std::int32_t>(L, 1);
    return 0;
}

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
    r.RegFunction("RemoveManager", RemoveManager);
    r.RegVar("AppGameManager", GetAppGameManager, nullptr);
    r.EndClass();

    r.BeginClass<AppFacade, Facade>("AppFacade");
    r.RegFunction("New", NewAppFacade);
    r.RegFunction("Destroy", DestroyFacade);
    r.RegFunction("StartUp", StartUp);
    r.RegFunction("StartBattleTest", StartBattleTest);
    r.RegFunction("LoadTMPSetting", LoadTMPSetting);
    r.RegStaticVar("Instance", GetInstance, nullptr);
    r.RegStaticVar("isShuttingDown", GetShuttingDown, SetShuttingDown);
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
    r.RegFunction("New", NewAppConst);
    r.RegConstant("channelName", AppConst::channelName);
    r.RegStaticVar("updateServerUrl", GetUpdateServerUrl, nullptr);
    r.RegStaticVar("configUrl", GetConfigUrl, SetConfigUrl);
    r.RegStaticVar("ConfigPath", GetConfigPath, SetConfigPath);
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
    r.RegStaticVar("FrameworkRoot", GetFrameworkRoot, nullptr);
    r.EndClass();

    r.BeginClass<VersionInfo>("VersionInfo");
    r.RegFunction("New", NewVersionInfo);
    r.RegStaticVar("urlConfigStr", GetText<&VersionInfo::urlConfigStr>, SetText<&VersionInfo::urlConfigStr>);
    r.RegStaticVar("onlineVersionInfo", GetText<&VersionInfo::onlineVersionInfo>,
                   SetText<&VersionInfo::onlineVersionInfo>);
    r.RegStaticVar("resVersion", GetInt<&VersionInfo::resVersion>, SetInt<&VersionInfo::resVersion>);
    r.RegStaticVar("localPatchVer", GetInt<&VersionInfo::localPatchVer>, SetInt<&VersionInfo::localPatchVer>);
    r.RegStaticVar("onlinePatchVer", GetInt<&VersionInfo::onlinePatchVer>,
                   SetInt<&VersionInfo::onlinePatchVer>);
    r.RegStaticVar("dataVer", GetInt<&VersionInfo::dataVer>, SetInt<&VersionInfo::dataVer>);
    r.RegStaticVar("cppVersion", GetInt<&VersionInfo::cppVersion>, SetInt<&VersionInfo::cppVersion>);
    r.RegStaticVar("coreVersion", GetInt<&VersionInfo::coreVersion>, SetInt<&VersionInfo::coreVersion>);
    r.RegStaticVar("buildVersion", GetInt<&VersionInfo::buildVersion>, SetInt<&VersionInfo::buildVersion>);
    r.RegStaticVar("bundleVersion", GetInt<&VersionInfo::bundleVersion>, SetInt<&VersionInfo::bundleVersion>);
    r.EndClass();

    r.EndModule();
}

}  // namespace core
