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
    // Held by value, so the getter below can hand the same function back to the script for as long
    // as the callback stays set.
    binding::LuaFunction fn;
    // Not copied or owned: the text must outlive the callback. Both places that build one pass a
    // string literal, which lasts for the whole run.
    const char* what;
    template <class... A>
    void operator()(A... args) const {
        // The catch takes exceptions of every type, and the log call has to stay inside it,
        // because the exception is only current there. Nothing reports the failure to the caller,
        // which sees a normal return.
        try {
            fn.Call(args...);
        } catch (...) {
            engine::Debug::LogCurrentException(what);
        }
    }
};

// ---- DownloadHandlerFileRange ----

DownloadHandlerFileRange* Handler(lua_State* L) {
    return binding::CheckSelf<DownloadHandlerFileRange>(L);
}

// Builds the handler for a script: reads the path, the request and the optional function, and
// pushes the new object as the single Lua result. The request has to exist first, since the
// constructor uses it to ask for the missing part of the file.
int New(lua_State* L) {
    auto [path, request, fn] =
        binding::CheckArgs<std::string, std::shared_ptr<WebRequest>, binding::LuaFunction>(L);
    DownloadHandlerFileRange::ProgressDelegate progress;
    // Wrapped only when a function was given; otherwise the delegate stays unset, so that the
    // handler does not receive a callback with nothing to call.
    if (fn) progress = ScriptCallback{fn, "DownloadHandlerFileRange progress"};
    Push(L, DownloadHandlerFileRange::New(path, request, std::move(progress)));
    return 1;
}
// The script's function, or nil (also when host code set the callback).
int GetStartDownloadEvent(lua_State* L) {
    // target matches the exact stored type and gives null for an empty delegate or any other
    // callable. Wrapping the ScriptCallback in a lambda in the setter would therefore make this
    // getter answer nil for the script's own functions.
    auto* call = Handler(L)->StartDownloadEvent.target<ScriptCallback>();
    if (call)
        Push(L, call->fn);
    else
        lua_pushnil(L);
    return 1;
}
// Assigning replaces the callback, so one function is held at a time; assigning nil removes it.
int SetStartDownloadEvent(lua_State* L) {
    auto [self, fn] = binding::CheckArgs<binding::Self<DownloadHandlerFileRange>, binding::LuaFunction>(L);
    // Cleared first, so that the nil case needs no branch of its own: without this line, assigning
    // nil would leave the old function in place.
    self->StartDownloadEvent = nullptr;
    if (fn) self->StartDownloadEvent = ScriptCallback{fn, "DownloadHandlerFileRange StartDownloadEvent"};
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// These entries only describe; the binding itself is done by the registration function below. The
// names are plain strings in both places, so a member added, renamed or removed there needs the
// same edit here.
const binding::LuaApiClassDoc kDownloadDocs[] = {
    {"DownloadHandler", "What receives the body of a web request.", {}},
    {"DownloadHandlerFileRange",
     "A download handler that writes the body straight into a file and resumes an interrupted download: a "
     "file that holds bytes already asks only for the rest. An error status writes nothing; a failed "
     "write raises \"WRITE_FILE_ERROR\" and stops the download.",
     {
         Doc::Constructor("New",
                          "(path: string, request: WebRequest, progress: function?) -> "
                          "DownloadHandlerFileRange",
                          "Opens (creates) the file for appending and, when it holds bytes, asks the "
                          "request for the rest; progress(progress, speed) is called as the body comes "
                          "in. An error when the file cannot be opened."),
         {"Speed", "The speed in KB/s, with two decimals."},
         {"FileSize", "The whole file's size in bytes, once known."},
         {"DownloadProgress", "How far the download is, 0 to 1."},
         Doc::Callback("StartDownloadEvent", "function()",
                       "Called once the whole size is known; nil when none is set (or host code set it)."),
         {"Dispose", "Flushes and closes the file; only the first call does anything."},
     }},
    {"WebRequest",
     "An HTTP request, driven by the engine's pump once sent; poll isDone.",
     {
         {"Get", "A GET request of the address."},
         {"SetRequestHeader", "Sets a header of the request (before it is sent)."},
         {"GetRequestHeader", "A header of the request."},
         {"GetResponseHeader",
          "A header of the final response, matched without regard to case; \"\" when absent."},
         {"SendWebRequest", "Starts the transfer; a second call does nothing."},
         {"Abort", "Stops a running transfer; the request is done with the error \"Request aborted\"."},
         {"isDone", "Whether the transfer is over."},
         {"responseCode", "The final response's status, 0 until it has arrived."},
         {"error", "Why the transfer failed; \"\" on success."},
         {"downloadHandler", "What receives the body."},
     }},
};

// Binds the classes to the Lua state. The Begin and End calls are paired, and one class is closed
// before the next is opened, so a new member belongs between the two calls of its own class.
void RegisterDownloadHandlerFileRangeWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kDownloadDocs);
    r.BeginModule("");
    // Registered without members of its own: it is here so that the handler class below can name
    // it as its base.
    r.BeginClass<engine::DownloadHandler>("DownloadHandler");
    r.EndClass();
    r.BeginClass<DownloadHandlerFileRange, engine::DownloadHandler>("DownloadHandlerFileRange");
    // Hand-written, as is the StartDownloadEvent pair below, because a Lua function has to be
    // turned into a ScriptCallback and back; the other members are bound straight from their C++
    // counterparts.
    r.RegFunction("New", New);
    r.Property<&DownloadHandlerFileRange::Speed>("Speed");
    r.Property<&DownloadHandlerFileRange::FileSize>("FileSize");
    r.Property<&DownloadHandlerFileRange::DownloadProgress>("DownloadProgress");
    r.RegVar("StartDownloadEvent", GetStartDownloadEvent, SetStartDownloadEvent);
    r.Method<&DownloadHandlerFileRange::Dispose>("Dispose");
    r.EndClass();

    r.BeginClass<WebRequest>("WebRequest");
    r.Function<&WebRequest::Get>("Get");
    r.Method<&WebRequest::SetRequestHeader>("SetRequestHeader");
    r.Method<&WebRequest::GetRequestHeader>("GetRequestHeader");
    r.Method<&WebRequest::GetResponseHeader>("GetResponseHeader");
    r.Method<&WebRequest::SendWebRequest>("SendWebRequest");
    r.Method<&WebRequest::Abort>("Abort");
    r.Property<&WebRequest::isDone>("isDone");
    r.Property<&WebRequest::responseCode>("responseCode");
    r.Property<&WebRequest::error>("error");
    // The one property bound with a setter as well as a getter. A script assigns the handler it
    // made with New here, then calls SendWebRequest.
    r.Property<&WebRequest::downloadHandler, &WebRequest::SetDownloadHandler>("downloadHandler");
    r.EndClass();
    r.EndModule();
}

}  // namespace res
