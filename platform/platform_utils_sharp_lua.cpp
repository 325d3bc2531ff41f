// Script wrappers of PlatformUtilsSharp: argument checks, the call, the results. A Java failure reaches
// the script as a Lua error.
#include "platform/platform_utils_sharp_lua.h"

#include <string>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "platform/platform_utils_sharp.h"
#include "platform/text_map_lua.h"

namespace platform {
namespace {

using binding::Check;
using binding::CheckArgs;
using binding::Push;
using binding::Via;

// As in every Lua C function, the returned number tells Lua how many of the pushed values are
// results: 0 here, 1 for the getters below. The class qualifier matters in these wrappers, since
// the bare name would mean the wrapper itself.
int OpenUrl(lua_State* L) {
    PlatformUtilsSharp::OpenUrl(Check<std::string>(L, 1));
    return 0;
}
int QuitGame(lua_State*) {
    PlatformUtilsSharp::QuitGame();
    return 0;
}
int GetLocalLanguage(lua_State* L) {
    Push(L, PlatformUtilsSharp::GetLocalLanguage());
    return 1;
}
// Pushes the engine's enumeration value, which scripts see as an integer, unlike the language text
// of GetLocalLanguage.
int GetSystemLanguage(lua_State* L) {
    Push(L, PlatformUtilsSharp::GetSystemLanguage());
    return 1;
}
int IsShowDownloadPrompt(lua_State* L) {
    Push(L, PlatformUtilsSharp::IsShowDownloadPrompt());
    return 1;
}
// Reads the identifier held at this moment and does not wait for a request under way, so a script
// that gets "" has to ask again later.
int GetAdid(lua_State* L) {
    Push(L, PlatformUtilsSharp::GetAdid());
    return 1;
}
int TrackEvent(lua_State* L) {
    // Converts both arguments before the call is made. The second goes through CheckTextMap, which
    // yields the optional map that TrackEvent takes, so a script may leave the values out.
    auto [name, values] = CheckArgs<std::string, Via<&CheckTextMap>>(L);
    PlatformUtilsSharp::TrackEvent(name, values);
    return 0;
}
int Rate(lua_State*) {
    PlatformUtilsSharp::Rate();
    return 0;
}
int ContactUs(lua_State* L) {
    // The arguments are taken by position, all as text: destination, title, content.
    auto [destination, title, content] = CheckArgs<std::string, std::string, std::string>(L);
    PlatformUtilsSharp::ContactUs(destination, title, content);
    return 0;
}
// Only the first successful call reaches Java; later ones push the kept answer, so scripts may
// call it often.
int IsNotchDevice(lua_State* L) {
    Push(L, PlatformUtilsSharp::IsNotchDevice());
    return 1;
}
int GetVersion(lua_State* L) {
    Push(L, PlatformUtilsSharp::GetVersion());
    return 1;
}
int InitAppsFlyer(lua_State* L) {
    // Both identifiers come from the script; only the debug flag is read from the build settings,
    // inside InitAppsFlyer.
    auto [devKey, appId] = CheckArgs<std::string, std::string>(L);
    PlatformUtilsSharp::InitAppsFlyer(devKey, appId);
    return 0;
}
int GetInstance(lua_State* L) {
    // The pointer is null before Awake has run and after ResetStatics, so scripts must be ready
    // for an absent instance.
    PlatformUtilsSharp* instance = PlatformUtilsSharp::Instance.get();
    Push(L, instance);
    return 1;
}
int SetInstance(lua_State* L) {
    // Replaces the published component only. The class-wide operations do not read Instance and go
    // on working as before, and the sign-in handler stays bound to the component that registered
    // it.
    PlatformUtilsSharp::Instance = Check<PlatformUtilsSharp*>(L, 1);
    return 0;
}
int OnGPlusSignIn(lua_State* L) {
    // The component is the first argument and the text the second, which is what a script's colon
    // call passes. The callback behind it is static, so the outcome does not depend on which
    // component is given.
    auto [self, text] = CheckArgs<binding::Self<PlatformUtilsSharp>, std::string>(L);
    self->OnGPlusSignIn(text);
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// This table only describes the members; the registration calls below are what make them callable.
// The two lists are kept by hand, so a member that is added, renamed or removed must be changed in
// both.
const binding::LuaApiClassDoc kPlatformUtilsSharpDocs[] = {
    {"PlatformUtilsSharp",
     "The component that speaks to the application's Android plugin and the device services: web "
     "addresses, quit, language, version, contact form, notch test, the advertising identifier, the "
     "attribution SDK. Off Android each operation gives a fixed answer; a failure of the Java bridge is a "
     "Lua error.",
     {
         Doc::Function("OpenUrl", "(url: string)", "Opens the web address."),
         Doc::Function("QuitGame", "()", "Asks the plugin to quit the game."),
         Doc::Function("GetLocalLanguage", "() -> string",
                       "The device's language from the plugin; \"en\" off Android."),
         Doc::Function("GetSystemLanguage", "() -> integer", "The engine's system-language value."),
         Doc::Function("IsShowDownloadPrompt", "() -> boolean", "False on Android, true elsewhere."),
         Doc::Function("GetAdid", "() -> string", "The advertising identifier; \"\" until it has arrived."),
         Doc::Function("TrackEvent", "(name: string, values: table?)",
                       "Sends the attribution SDK's in-app event with the values (a text-to-text table)."),
         Doc::Function("Rate", "()", "Does nothing."),
         Doc::Function("ContactUs", "(destination: string, title: string, content: string)",
                       "Shows the plugin's contact form."),
         Doc::Function("IsNotchDevice", "() -> boolean",
                       "Whether the screen has a notch; asked of the plugin once, then kept."),
         Doc::Function("GetVersion", "() -> string",
                       "The application's version from the plugin; \"\" off Android."),
         Doc::Function("InitAppsFlyer", "(devKey: string, appId: string)",
                       "Initialises the attribution SDK with the developer key and the application id, "
                       "turns its debug logging on and starts it."),
         Doc::Method("OnGPlusSignIn", "(text: string)",
                     "Takes the plugin's Google sign-in answer (normally an engine message) and hands it "
                     "to the Google channel, when one is listening."),
         Doc::ClassValue("Instance", "PlatformUtilsSharp?", "The component, set when it is created."),
     }},
};

// The calls nest: module, class, members, then the ends in reverse order. The empty module name
// places the class among the globals.
void RegisterPlatformUtilsSharpWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kPlatformUtilsSharpDocs);
    r.BeginModule("");
    // Bound with its C++ type because scripts handle instances of it, through Instance and as the
    // receiver of OnGPlusSignIn.
    r.BeginClass<PlatformUtilsSharp>("PlatformUtilsSharp");
    r.RegFunction("OpenUrl", OpenUrl);
    r.RegFunction("QuitGame", QuitGame);
    r.RegFunction("GetLocalLanguage", GetLocalLanguage);
    r.RegFunction("GetSystemLanguage", GetSystemLanguage);
    r.RegFunction("IsShowDownloadPrompt", IsShowDownloadPrompt);
    r.RegFunction("GetAdid", GetAdid);
    r.RegFunction("TrackEvent", TrackEvent);
    r.RegFunction("Rate", Rate);
    r.RegFunction("ContactUs", ContactUs);
    r.RegFunction("IsNotchDevice", IsNotchDevice);
    r.RegFunction("GetVersion", GetVersion);
    r.RegFunction("InitAppsFlyer", InitAppsFlyer);
    // Registered like the static functions; what makes it a method is that its wrapper reads the
    // receiver as argument 1.
    r.RegFunction("OnGPlusSignIn", OnGPlusSignIn);
    // A getter and setter pair, so a script's read or assignment of Instance runs the wrappers
    // above and works on the C++ static, not on a copy in Lua.
    r.RegStaticVar("Instance", GetInstance, SetInstance);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
