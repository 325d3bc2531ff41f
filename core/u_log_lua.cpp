// Script wrappers of ULog's class-wide operations: Log, LogError, LogWarning, LogException, ShowLog and
// the IsDebug switch.
#include "core/u_log_lua.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "core/u_log.h"

namespace core {
namespace {

using binding::Check;
using binding::Push;

// The text Lua's tostring gives a value.
std::string ToText(lua_State* L, int idx) {
    idx = binding::AbsIndex(L, idx);
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, idx);
    lua_call(L, 1, 1);
    size_t len = 0;
    const char* s = lua_tolstring(L, -1, &len);
    std::string text = s ? std::string(s, len) : std::string();
    lua_pop(L, 1);
    return text;
}

int Log(lua_State* L) {
    ULog::Log(ToText(L, 1));
    return 0;
}
int LogError(lua_State* L) {
    ULog::LogError(ToText(L, 1));
    return 0;
}
int LogWarning(lua_State* L) {
    ULog::LogWarning(ToText(L, 1));
    return 0;
}

// An error value of a script (what pcall caught) and an optional stack trace; nil is the null
// exception. A script's error is never a socket error.
int LogException(lua_State* L) {
    const std::string trace = lua_isnoneornil(L, 2) ? std::string() : Check<std::string>(L, 2);
    if (lua_isnoneornil(L, 1)) {
        ULog::LogException(nullptr, trace);
        return 0;
    }
    const std::runtime_error error(ToText(L, 1));
    ULog::LogException(&error, trace);
    return 0;
}

// Every argument's text, joined by ", ".
int ShowLog(lua_State* L) {
    std::vector<std::string> texts;
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) texts.push_back(ToText(L, i));
    ULog::ShowLog(texts);
    return 0;
}

int GetIsDebug(lua_State* L) {
    Push(L, ULog::IsDebug.load());
    return 1;
}
int SetIsDebug(lua_State* L) {
    ULog::IsDebug = Check<bool>(L, 1);
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
const binding::LuaApiClassDoc kULogDocs[] = {
    {"ULog",
     "The log sink: every log message also goes to \"OrvexLog.txt\" in the persistent data folder, and "
     "errors and messages are listed on screen. Values are logged as Lua's tostring gives them.",
     {
         Doc::Function("Log", "(message: any)", "Logs a message."),
         Doc::Function("LogError", "(message: any)", "Logs an error."),
         Doc::Function("LogWarning", "(message: any)", "Logs a warning."),
         Doc::Function(
             "LogException", "(error: any, stackTrace: string?)",
             "Logs a script's error (what pcall caught) as an exception, with the stack trace; nil only "
             "reaches the engine log."),
         Doc::Function("ShowLog", "(...: any)",
                       "Joins the values' texts with \", \" and adds the line to the on-screen list."),
         Doc::ClassValue(
             "IsDebug", "boolean",
             "The sink's switch: while false nothing is written or shown and the functions here log "
             "nothing."),
     }},
};

void RegisterULogWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kULogDocs);
    r.BeginModule("");
    r.BeginStaticClass("ULog");
    r.RegFunction("Log", Log);
    r.RegFunction("LogError", LogError);
    r.RegFunction("LogWarning", LogWarning);
    r.RegFunction("LogException", LogException);
    r.RegFunction("ShowLog", ShowLog);
    r.RegStaticVar("IsDebug", GetIsDebug, SetIsDebug);
    r.EndClass();
    r.EndModule();
}

}  // namespace core
