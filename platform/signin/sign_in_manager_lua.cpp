// Script wrappers of SignInManager: every operation takes the channel name first; a nil name is an error.
// The out arguments of GetUserIDAndToken and GetProfile are placeholders: the texts come back as results.
// `managers` reads as a table from name to channel and is replaced by assigning such a table.
#include "platform/signin/sign_in_manager_lua.h"

#include <string>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "platform/signin/sign_in_manager.h"

namespace platform {
namespace {

using binding::Check;
using binding::Push;
using Text = ISignInManager::Text;

// Reads only argument 1, so placeholder arguments after it go unread.
std::string Name(lua_State* L) {
    return Check<std::string>(L, 1);
}

// The returned number tells Lua how many of the pushed values are results; here and below it has
// to match the pushes.
int HasSignInAbility(lua_State* L) {
    Push(L, SignInManager::hasSignInAbility(Name(L)));
    return 1;
}
int Login(lua_State* L) {
    SignInManager::Login(Name(L));
    return 0;
}
int IsLogging(lua_State* L) {
    Push(L, SignInManager::IsLogging(Name(L)));
    return 1;
}
int Logout(lua_State* L) {
    SignInManager::Logout(Name(L));
    return 0;
}
int HasLogin(lua_State* L) {
    Push(L, SignInManager::hasLogin(Name(L)));
    return 1;
}
int LoginResultState(lua_State* L) {
    Push(L, SignInManager::LoginResultState(Name(L)));
    return 1;
}
// Both results are pushed in every case, a missing text as nil, so a script can unpack two values
// whether or not the channel is signed in.
int GetUserIDAndToken(lua_State* L) {
    Text id, token;
    SignInManager::GetUserIDAndToken(Name(L), id, token);
    Push(L, id);
    Push(L, token);
    return 2;
}
int GetProfile(lua_State* L) {
    Text name, gender, email;
    SignInManager::GetProfile(Name(L), name, gender, email);
    Push(L, name);
    Push(L, gender);
    Push(L, email);
    return 3;
}
// Builds a new table on every read, so setting managers["X"] in a script changes just that copy;
// to add a channel, read the table, change it and assign it back. The channels in it are the
// registered objects themselves.
int GetManagers(lua_State* L) {
    lua_createtable(L, 0, static_cast<int>(SignInManager::managers.size()));
    for (const auto& [name, channel] : SignInManager::managers) {
        Push(L, name);
        Push(L, channel);
        // Takes the key and value off the stack, which leaves the table on top for the next round.
        lua_rawset(L, -3);
    }
    return 1;
}
// Collects the whole table in a local map first, so a bad key or value raises its error while the
// registry is still as it was. Assigning {Facebook = c} leaves Facebook as the single channel, and
// nil empties the registry.
int SetManagers(lua_State* L) {
    SignInManager::Map map;
    if (!lua_isnil(L, 1)) {
        luaL_checktype(L, 1, LUA_TTABLE);
        lua_pushnil(L);
        while (lua_next(L, 1) != 0) {
            // The type is tested rather than left to lua_tostring, which would turn a number key
            // such as 1 into a string in place and so upset lua_next.
            if (lua_type(L, -2) != LUA_TSTRING)
                luaL_error(L, "SignInManager.managers: a channel name must be a text");
            std::string name = lua_tostring(L, -2);
            map[name] = Check<std::shared_ptr<ISignInManager>>(L, -1);
            // Drops the value alone; the key stays as the starting point of the next lua_next.
            lua_pop(L, 1);
        }
    }
    // Channels that are not in the new map lose the registry's share. If that was the last one,
    // the channel is destroyed, and a GoogleSignInManager then takes its answer handler back.
    SignInManager::managers = std::move(map);
    return 0;
}

// ---- A channel's own operations ----

ISignInManager* Self(lua_State* L) {
    // These wrappers act on the channel object itself, registered or not, and skip SignInManager's
    // lookup and its presets.
    return binding::CheckSelf<ISignInManager>(L);
}
// A GoogleSignInManager installs its answer handler here, so the one initialised last gets the
// plugin's answers.
int ChannelInit(lua_State* L) {
    Self(L)->Init();
    return 0;
}
int ChannelLogin(lua_State* L) {
    Self(L)->Login();
    return 0;
}
int ChannelIsLogging(lua_State* L) {
    Push(L, Self(L)->IsLogging());
    return 1;
}
int ChannelLoginResultState(lua_State* L) {
    Push(L, Self(L)->LoginResultState());
    return 1;
}
int ChannelLogout(lua_State* L) {
    Self(L)->Logout();
    return 0;
}
int ChannelHasLogin(lua_State* L) {
    Push(L, Self(L)->hasLogin());
    return 1;
}
// The texts start as none, so an output the channel leaves untouched, as Facebook does without an
// access token, reaches the script as nil.
int ChannelGetUserIDAndToken(lua_State* L) {
    Text id, token;
    Self(L)->GetUserIDAndToken(id, token);
    Push(L, id);
    Push(L, token);
    return 2;
}
int ChannelGetProfile(lua_State* L) {
    Text name, gender, email;
    Self(L)->GetProfile(name, gender, email);
    Push(L, name);
    Push(L, gender);
    Push(L, email);
    return 3;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// These texts are separate from the registrations below: a new or changed operation needs its
// entry here as well as its RegFunction line.
const binding::LuaApiClassDoc kSignInManagerDocs[] = {
    {"ISignInManager",
     "One sign-in channel (an outside account service). Login starts a sign-in, IsLogging says whether it "
     "still runs, LoginResultState gives its result: 0 none, 1 signed in, 2 cancelled.",
     {
         Doc::Method("Init", "()", "Sets the channel up."),
         Doc::Method("Login", "()", "Starts signing in."),
         Doc::Method("IsLogging", "() -> boolean", "Whether a sign-in still runs."),
         Doc::Method("LoginResultState", "() -> integer", "The last sign-in's result code."),
         Doc::Method("Logout", "()", "Signs out."),
         Doc::Method("hasLogin", "() -> boolean", "Whether the channel is signed in."),
         Doc::Method("GetUserIDAndToken", "() -> string?, string?",
                     "The user id and the access token; both nil unless signed in."),
         Doc::Method("GetProfile", "() -> string?, string?, string?",
                     "The user's name, gender and e-mail address; \"\", \"\" and nil unless signed in."),
     }},
    {"SignInManager",
     "The sign-in channels by name (\"Facebook\", \"GoogleSignIn\", ...), each operation taking the "
     "channel's name first. An unregistered name is no error: the operations do nothing and answer false, "
     "0 or nil; a nil name is an error.",
     {
         Doc::Function("hasSignInAbility", "(name: string) -> boolean", "Whether a channel has the name."),
         Doc::Function("Login", "(name: string)", "Starts the channel's sign-in."),
         Doc::Function("IsLogging", "(name: string) -> boolean",
                       "Whether the channel's sign-in still "
                       "runs."),
         Doc::Function("Logout", "(name: string)", "Signs the channel out."),
         Doc::Function("hasLogin", "(name: string) -> boolean", "Whether the channel is signed in."),
         Doc::Function("LoginResultState", "(name: string) -> integer",
                       "The channel's last sign-in result code."),
         Doc::Function("GetUserIDAndToken", "(name: string) -> string?, string?",
                       "The channel's user id and access token; both nil unless signed in."),
         Doc::Function("GetProfile", "(name: string) -> string?, string?, string?",
                       "The channel's user name, gender and e-mail address; \"\", \"\" and nil unless "
                       "signed in."),
         Doc::ClassValue("managers", "table",
                         "The channels as a table from name to ISignInManager (a copy); assigning such a "
                         "table (or nil) replaces them."),
     }},
};

void RegisterSignInManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kSignInManagerDocs);
    r.BeginModule("");
    r.BeginClass<ISignInManager>("ISignInManager");
    // The Channel functions belong in this class, as they expect the channel as self; those
    // without the prefix expect a name as argument 1. Both kinds have the same C++ signature, so
    // the compiler would not notice a mix-up.
    r.RegFunction("Init", ChannelInit);
    r.RegFunction("Login", ChannelLogin);
    r.RegFunction("IsLogging", ChannelIsLogging);
    r.RegFunction("LoginResultState", ChannelLoginResultState);
    r.RegFunction("Logout", ChannelLogout);
    r.RegFunction("hasLogin", ChannelHasLogin);
    r.RegFunction("GetUserIDAndToken", ChannelGetUserIDAndToken);
    r.RegFunction("GetProfile", ChannelGetProfile);
    r.EndClass();

    r.BeginStaticClass("SignInManager");
    r.RegFunction("hasSignInAbility", HasSignInAbility);
    r.RegFunction("Login", Login);
    r.RegFunction("IsLogging", IsLogging);
    r.RegFunction("Logout", Logout);
    r.RegFunction("hasLogin", HasLogin);
    r.RegFunction("LoginResultState", LoginResultState);
    r.RegFunction("GetUserIDAndToken", GetUserIDAndToken);
    r.RegFunction("GetProfile", GetProfile);
    // Reading the variable runs GetManagers and assigning it runs SetManagers.
    r.RegStaticVar("managers", GetManagers, SetManagers);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
