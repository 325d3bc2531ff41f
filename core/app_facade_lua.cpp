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

// Leaves exactly one value on the stack on every path, which is why the callers return 1. The
// object is offered to the scripts as the most specific class they know: its own class when that
// is registered, otherwise Manager, otherwise Base, and nil when none of these fits.
void PushManagerObject(lua_State* L, engine::Object* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // typeid of a dereferenced pointer gives the class the object really has, not engine::Object.
    // On a null pointer it would throw, so the null test above has to stay first.
    if (const binding::ClassInfo* cls = binding::detail::FindClass(typeid(*object))) {
        // dynamic_cast to void* gives the address of the complete object. That is the address that
        // belongs to cls, which was looked up by the complete type; the engine::Object part may
        // lie elsewhere in it when a class has several bases.
        binding::PushObjectBox(L, dynamic_cast<void*>(object), cls, nullptr, {}, false, object->liveness());
    } else if (auto* manager = dynamic_cast<Manager*>(object)) {
        // Manager is tried before Base because every Manager is also a Base: the other way round,
        // a manager without a registered class of its own would reach the scripts as a mere Base.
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

// The arguments are converted before the registry is touched. Nothing is returned, so a script
// that must know whether its manager was the one stored has to ask GetManagerByName afterwards.
int AddManager(lua_State* L) {
    auto [self, name, manager] = CheckArgs<Self, std::string, Base*>(L);
    self->AddManager(name, manager);
    return 0;
}
int GetManagerByName(lua_State* L) {
    auto [self, name] = CheckArgs<Self, std::string>(L);
    // Pushed by its real class, not by the registry's type, so a script can use the members of the
    // manager's own class directly. A null answer becomes nil.
    PushManagerObject(L, self->GetManagerByName(name));
    return 1;
}

// Asks for an AppFacade where Self accepts a Facade: the typed getters are registered on AppFacade
// alone.
AppFacade* App(lua_State* L) {
    return binding::CheckSelf<AppFacade>(L);
}

// The typed getters: the registry entry under the getter's name, as the class the scripts know.
template <const char* const* Name>
int GetTyped(lua_State* L) {
    // A Lua C function has no room for an extra parameter, so the registry name is part of the
    // type. A string literal cannot be a template argument, but the address of a constant that
    // holds the text can: GetTyped<&kGame> reads *Name and looks up ManagerName::Game. The C++
    // getters such as gameManager() are not used, as their bodies need each manager's header.
    PushManagerObject(L, App(L)->GetManagerByName(*Name));
    return 1;
}
// These exist to have an address: GetTyped takes a pointer to them, so they must be variables at
// namespace scope. A new typed getter needs one more of them and a RegVar line below.
constexpr const char* kGame = ManagerName::Game;
constexpr const char* kLua = ManagerName::Lua;
constexpr const char* kHotfix = ManagerName::HotfixCode;
constexpr const char* kResource = ManagerName::Resource;
constexpr const char* kSound = ManagerName::Sound;
constexpr const char* kNetwork = ManagerName::Network;
constexpr const char* kThread = ManagerName::Thread;
constexpr const char* kEvent = ManagerName::Event;

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// Class names are written with their module here, while the registration below gives the bare name
// inside BeginModule. Members bound as raw Lua functions (AddManager, GetManagerByName and the
// manager getters) spell out their signature or type, as there is no C++ signature to take it
// from; a trailing "?" marks a value that may be nil.
const binding::LuaApiClassDoc kAppFacadeDocs[] = {
    {"LuaFramework.Base", "The component every manager derives from; it reaches the application facade.", {}},
    {"LuaFramework.Manager",
     "A manager: a component of the scene object \"GameManager\", held by the registry.",
     {}},
    {"LuaFramework.Facade",
     "The manager registry: one process-wide map from registry name to manager. Every facade sees the "
     "same map.",
     {
         Doc::Method("AddManager", "(name: string, manager: LuaFramework.Base)",
                     "Stores the manager under the name, unless a live one is stored there already."),
         Doc::Method(
             "GetManagerByName", "(name: string) -> LuaFramework.Base?",
             "The manager stored under the name, as its own class; nil when none is (or it is destroyed)."),
         {"RemoveManager", "Destroys the manager stored under the name and forgets the name."},
         {"AppGameManager", "The scene object named \"GameManager\" that carries the managers, or nil."},
     }},
    {"LuaFramework.AppFacade",
     "The one application facade: the registry with a getter for each manager, and the shutting-down "
     "flag.",
     {
         {"New", "A facade of its own; it sees the same managers as every other."},
         {"Destroy",
          "Forgets the one facade (the next read of Instance makes a new one); the managers stay."},
         {"StartUp",
          "Clears isShuttingDown and runs the static \"Restart\" of the loading module's class "
          "\"Loading\"."},
         {"StartBattleTest",
          "The battle-test start: attaches the battle test's managers, reads files from the data folder, "
          "initialises the resources and switches to the state ProcInitBattleTest."},
         {"LoadTMPSetting",
          "Loads the text-rendering settings from the bundle \"internal/font.orvex3d\" and makes them the "
          "active ones."},
         {"Instance", "The one facade, made on first use."},
         {"isShuttingDown", "True from the moment the application starts to quit."},
         Doc::Property("gameManager", "LuaFramework.GameManager?",
                       "The manager registered as \"GameManager\"."),
         Doc::Property("luaManager", "LuaFramework.Manager?", "The manager registered as \"LuaManager\"."),
         Doc::Property("hotfixCodeManager", "LuaFramework.Manager?",
                       "The manager registered as \"HotfixCode\"."),
         Doc::Property("resourceManager", "LuaFramework.ResourceManager?",
                       "The manager registered as \"ResourceManager\"."),
         Doc::Property("soundManager", "LuaFramework.SoundManager?",
                       "The manager registered as \"SoundManager\"."),
         Doc::Property("networkManager", "LuaFramework.NetworkManager?",
                       "The manager registered as \"NetworkManager\"."),
         Doc::Property("threadManager", "LuaFramework.ThreadManager?",
                       "The manager registered as \"ThreadManager\"."),
         Doc::Property("eventManager", "LuaFramework.EventManager?",
                       "The manager registered as \"EventManager\"."),
     }},
    {"LuaFramework.AppConst",
     "The constants of the client's configuration that the scripts read; every member is class-wide.",
     {
         {"New", "An empty instance."},
         {"channelName", "The channel's name."},
         {"updateServerUrl", "The update server's address (a setting) followed by \"/updaty2/zs/\"."},
         {"configUrl", "A text the scripts may set; empty at load."},
         {"ConfigPath", "A path the scripts may set; \"/sea/lua/Configs\" at load."},
         {"DebugMode", "A switch of the build; off."},
         {"ExampleMode", "A switch of the build; off."},
         {"UpdateMode", "A switch of the build; off."},
         {"LuaByteMode", "A switch of the build; off."},
         {"LuaBundleMode", "A switch of the build; off."},
         {"AppName", "The application's name."},
         {"LuaTempDir", "The scripts' temporary folder's name."},
         {"AppPrefix", "The application's prefix."},
         {"ExtName", "The file name extension of asset bundles."},
         {"AssetDir", "The packaged assets' folder's name."},
         {"WebUrl", "A web address; empty."},
         {"FrameworkRoot", "The application data folder followed by \"/Vandrel\"."},
     }},
    {"LuaFramework.VersionInfo",
     "Class-wide version numbers that the scripts and the hot-update modules read and write; the client "
     "itself writes only onlinePatchVer (in the battle-test start).",
     {
         {"New", "An empty instance."},
         {"urlConfigStr", "A text; nil at load."},
         {"onlineVersionInfo", "A text; nil at load."},
         {"resVersion", "The resource version."},
         {"localPatchVer", "The patch version installed."},
         {"onlinePatchVer", "The patch version online."},
         {"dataVer", "The data version."},
         {"cppVersion", "The version of the native client."},
         {"coreVersion", "The core version."},
         {"buildVersion", "The build number."},
         {"bundleVersion", "The bundle version."},
     }},
};

// Fills the module LuaFramework. Each Begin is closed by its End before the next class starts, and
// a base is registered ahead of the class that names it: Base before Manager, Facade before
// AppFacade.
void RegisterAppFacadeWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kAppFacadeDocs);
    r.BeginModule("LuaFramework");

    // Base and Manager carry no members, yet both are needed: AddManager takes a Base, and
    // PushManagerObject falls back to these two for managers whose own class is not registered.
    r.BeginClass<Base>("Base");
    r.EndClass();
    r.BeginClass<Manager, Base>("Manager");
    r.EndClass();

    r.BeginClass<Facade>("Facade");
    r.RegFunction("AddManager", AddManager);
    r.RegFunction("GetManagerByName", GetManagerByName);
    r.Method<&Facade::RemoveManager>("RemoveManager");
    // Only a getter is given, so scripts can read it but not assign it.
    r.Property<&Facade::AppGameManager>("AppGameManager");
    r.EndClass();

    r.BeginClass<AppFacade, Facade>("AppFacade");
    // Makes a separate facade and leaves the one behind Instance alone. isShuttingDown is static,
    // so the new facade shares it.
    r.Constructor<AppFacade>("New");
    // Function is for static members and Method for those that need an object: Destroy and
    // LoadTMPSetting are called on the class, StartUp and StartBattleTest on a facade.
    r.Function<&AppFacade::Destroy>("Destroy");
    r.Method<&AppFacade::StartUp>("StartUp");
    r.Method<&AppFacade::StartBattleTest>("StartBattleTest");
    r.Function<&AppFacade::LoadTMPSetting>("LoadTMPSetting");
    // A static function and, on the next line, a static variable are bound alike. Scripts read
    // Instance as a value, and that read runs the function, which makes the facade if there is
    // none.
    r.StaticProperty<&AppFacade::Instance>("Instance");
    r.StaticProperty<&AppFacade::isShuttingDown>("isShuttingDown");
    // The nullptr stands in the setter's place, so the getters are read-only. Each read asks the
    // registry again, so a manager that was removed or replaced shows at the next read.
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
    // RegConstant takes the value now, which suits the constexpr members; whatever can change or
    // is computed goes through StaticProperty.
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
    // A function again, but bound as a property: scripts read it without parentheses.
    r.StaticProperty<&AppConst::FrameworkRoot>("FrameworkRoot");
    r.EndClass();

    // All fields are static, so C++ code and scripts share one set of numbers, and an instance
    // made with New holds nothing of its own.
    r.BeginClass<VersionInfo>("VersionInfo");
    r.Constructor<VersionInfo>("New");
    // An optional string, so that "not set" (nil in the scripts) stays distinct from an empty
    // text.
    r.StaticProperty<&VersionInfo::urlConfigStr>("urlConfigStr");
    r.StaticProperty<&VersionInfo::onlineVersionInfo>("onlineVersionInfo");
    // The numbers are 32-bit integers, which a Lua number, a double, holds exactly.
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
