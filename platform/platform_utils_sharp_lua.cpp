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
int GetSystemLanguage(lua_State* L) {
    Push(L, PlatformUtilsSharp::GetSystemLanguage());
    return 1;
}
int IsShowDownloadPrompt(lua_State* L) {
    Push(L, PlatformUtilsSharp::IsShowDownloadPrompt());
    return 1;
}
int GetAdid(lua_State* L) {
    Push(L, PlatformUtilsSharp::GetAdid());
    return 1;
}
int TrackEvent(lua_State* L) {
    auto [name, values] = CheckArgs<std::string, Via<&CheckTextMap>>(L);
    PlatformUtilsSharp::TrackEvent(name, values);
    return 0;
}
int Rate(lua_State*) {
    PlatformUtilsSharp::Rate();
    return 0;
}
int ContactUs(lua_State* L) {
    auto [destination, title, content] = CheckArgs<std::string, std::string, std::string>(L);
    PlatformUtilsSharp::ContactUs(destination, title, content);
    return 0;
}
int IsNotchDevice(lua_State* L) {
    Push(L, PlatformUtilsSharp::IsNotchDevice());
    return 1;
}
int GetVersion(lua_State* L) {
    Push(L, PlatformUtilsSharp::GetVersion());
    return 1;
}
int InitAppsFlyer(lua_State* L) {
    auto [devKey, appId] = CheckArgs<std::string, std::string>(L);
    PlatformUtilsSharp::InitAppsFlyer(devKey, appId);
    return 0;
}
int GetInstance(lua_State* L) {
    PlatformUtilsSharp* instance = PlatformUtilsSharp::Instance.get();
    Push(L, instance);
    return 1;
}
int SetInstance(lua_State* L) {
    PlatformUtilsSharp::Instance = Check<PlatformUtilsSharp*>(L, 1);
    return 0;
}
int OnGPlusSignIn(lua_State* L) {
    auto [self, text] = CheckArgs<binding::Self<PlatformUtilsSharp>, std::string>(L);
    self->OnGPlusSignIn(text);
    return 0;
}

}  // namespace

void RegisterPlatformUtilsSharpWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("");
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
    r.RegFunction("OnGPlusSignIn", OnGPlusSignIn);
    r.RegStaticVar("Instance", GetInstance, SetInstance);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
