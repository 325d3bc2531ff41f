// Script wrappers of DownloadHandlerFileRange, and the part of the engine's web request that a script
// needs to run one: make it, hand it the handler, send it and poll it.
//
// The handler's callbacks run inside the engine's HTTP pump, so an error of the script's function is
// logged there and ends only that call; it never unwinds through the transfer.
#include "resources/download_handler_file_range_lua.h"

#include <memory>
#include <string>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "engine/http_request.h"
#include "engine/log.h"
#include "resources/download_handler_file_range.h"

namespace res {
namespace {

using binding::Check;
using binding::Push;
using engine::WebRequest;

// A script's function as a handler callback; remembers the function so that it can be read back.
struct ScriptCallback {
    binding::LuaFunction fn;
    const char* what;
    template <class... A>
    void operator()(A... args) const {
        try {
            fn.Call(args...);
        } catch (...) {
            engine::Debug::LogCurrentException(what);
        }
    }
};

// ---- WebRequest ----

WebRequest* Request(lua_State* L) {
    return Check<WebRequest*>(L, 1);
}

int RequestGet(lua_State* L) {
    Push(L, WebRequest::Get(Check<std::string>(L, 1)));
    return 1;
}
int SetRequestHeader(lua_State* L) {
    Request(L)->SetRequestHeader(Check<std::string>(L, 2), Check<std::string>(L, 3));
    return 0;
}
int GetRequestHeader(lua_State* L) {
    Push(L, Request(L)->GetRequestHeader(Check<std::string>(L, 2)));
    return 1;
}
int GetResponseHeader(lua_State* L) {
    Push(L, Request(L)->GetResponseHeader(Check<std::string>(L, 2)));
    return 1;
}
int SendWebRequest(lua_State* L) {
    Request(L)->SendWebRequest();
    return 0;
}
int Abort(lua_State* L) {
    Request(L)->Abort();
    return 0;
}
int IsDone(lua_State* L) {
    Push(L, Request(L)->isDone());
    return 1;
}
int ResponseCode(lua_State* L) {
    Push(L, Request(L)->responseCode());
    return 1;
}
int Error(lua_State* L) {
    Push(L, Request(L)->error());
    return 1;
}
int GetHandler(lua_State* L) {
    Push(L, Request(L)->downloadHandler());
    return 1;
}
int SetHandler(lua_State* L) {
    WebRequest* self = Request(L);
    self->SetDownloadHandler(Check<std::shared_ptr<engine::DownloadHandler>>(L, 2));
    return 0;
}

// ---- DownloadHandlerFileRange ----

DownloadHandlerFileRange* Handler(lua_State* L) {
    return Check<DownloadHandlerFileRange*>(L, 1);
}

int New(lua_State* L) {
    const std::string path = Check<std::string>(L, 1);
    auto request = Check<std::shared_ptr<WebRequest>>(L, 2);
    DownloadHandlerFileRange::ProgressDelegate progress;
    if (binding::LuaFunction fn = Check<binding::LuaFunction>(L, 3))
        progress = ScriptCallback{fn, "DownloadHandlerFileRange progress"};
    Push(L, DownloadHandlerFileRange::New(path, request, std::move(progress)));
    return 1;
}
int Speed(lua_State* L) {
    Push(L, Handler(L)->Speed());
    return 1;
}
int FileSize(lua_State* L) {
    Push(L, Handler(L)->FileSize());
    return 1;
}
int DownloadProgress(lua_State* L) {
    Push(L, Handler(L)->DownloadProgress());
    return 1;
}
// The script's function, or nil (also when host code set the callback).
int GetStartDownloadEvent(lua_State* L) {
    auto* call = Handler(L)->StartDownloadEvent.target<ScriptCallback>();
    if (call)
        Push(L, call->fn);
    else
        lua_pushnil(L);
    return 1;
}
int SetStartDownloadEvent(lua_State* L) {
    DownloadHandlerFileRange* self = Handler(L);
    binding::LuaFunction fn = Check<binding::LuaFunction>(L, 2);
    self->StartDownloadEvent = nullptr;
    if (fn) self->StartDownloadEvent = ScriptCallback{fn, "DownloadHandlerFileRange StartDownloadEvent"};
    return 0;
}
int Dispose(lua_State* L) {
    Handler(L)->Dispose();
    return 0;
}

}  // namespace

void RegisterDownloadHandlerFileRangeWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("");
    r.BeginClass<engine::DownloadHandler>("DownloadHandler");
    r.EndClass();
    r.BeginClass<DownloadHandlerFileRange, engine::DownloadHandler>("DownloadHandlerFileRange");
    r.RegFunction("New", New);
    r.RegVar("Speed", Speed, nullptr);
    r.RegVar("FileSize", FileSize, nullptr);
    r.RegVar("DownloadProgress", DownloadProgress, nullptr);
    r.RegVar("StartDownloadEvent", GetStartDownloadEvent, SetStartDownloadEvent);
    r.RegFunction("Dispose", Dispose);
    r.EndClass();

    r.BeginClass<WebRequest>("WebRequest");
    r.RegFunction("Get", RequestGet);
    r.RegFunction("SetRequestHeader", SetRequestHeader);
    r.RegFunction("GetRequestHeader", GetRequestHeader);
    r.RegFunction("GetResponseHeader", GetResponseHeader);
    r.RegFunction("SendWebRequest", SendWebRequest);
    r.RegFunction("Abort", Abort);
    r.RegVar("isDone", IsDone, nullptr);
    r.RegVar("responseCode", ResponseCode, nullptr);
    r.RegVar("error", Error, nullptr);
    r.RegVar("downloadHandler", GetHandler, SetHandler);
    r.EndClass();
    r.EndModule();
}

}  // namespace res
