// Script wrappers of LocalNotificationService: the shared instance `Inst`, a constructor, and the three
// instance operations.
#include "platform/local_notification_service_lua.h"

#include <memory>
#include <string>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "platform/local_notification_service.h"

namespace platform {
namespace {

using binding::CheckArgs;
using binding::CheckSelf;
using binding::Push;
using Self = binding::Self<LocalNotificationService>;

// Each call makes a separate object and hands it over in a shared_ptr, as no C++ code here keeps
// it. The returned 1 tells Lua how many results are on the stack.
int New(lua_State* L) {
    Push(L, std::make_shared<LocalNotificationService>());
    return 1;
}
// Passes a plain pointer, unlike New: the instance is a function-local static that lives until the
// program ends, so it must not be deleted by whoever holds it.
int GetInst(lua_State* L) {
    Push(L, &LocalNotificationService::Inst());
    return 1;
}
int Init(lua_State* L) {
    CheckSelf<LocalNotificationService>(L)->Init();
    return 0;
}
int CreateNotification(lua_State* L) {
    // The type list follows the order of the script's arguments, with the instance first. Changing
    // the C++ signature means changing this list and the documented signature below together.
    auto [self, id, seconds, content] = CheckArgs<Self, std::string, int, std::string>(L);
    self->CreateNotification(id, seconds, content);
    // No results go back, so a script cannot tell from the call that an id was refused or the
    // plugin failed; only the error log shows it.
    return 0;
}
int CancelNotification(lua_State* L) {
    auto [self, id] = CheckArgs<Self, std::string>(L);
    self->CancelNotification(id);
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// These texts are written by hand and must be kept in step with the names registered below. The
// signatures leave out the instance, which the wrappers take as their first argument.
const binding::LuaApiClassDoc kLocalNotificationServiceDocs[] = {
    {"LocalNotificationService",
     "Local notifications through the application's plugin, with a stored list of every id ever "
     "scheduled, which start-up cancels. No operation fails: a failure is written to the error log.",
     {
         Doc::Constructor("New", "() -> LocalNotificationService",
                          "An instance; every instance behaves alike (they hold no state)."),
         Doc::Method("Init", "()", "Cancels every id in the stored list."),
         Doc::Method("CreateNotification", "(id: string, seconds: integer, content: string)",
                     "Schedules the notification in the seconds and adds the id to the list once; an id "
                     "holding \"=\" is refused."),
         Doc::Method("CancelNotification", "(id: string)",
                     "Cancels the notification; the list keeps the id."),
         Doc::ClassValue("Inst", "LocalNotificationService", "The shared instance, made on first use."),
     }},
};

void RegisterLocalNotificationServiceWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kLocalNotificationServiceDocs);
    r.BeginModule("");
    r.BeginClass<LocalNotificationService>("LocalNotificationService");
    r.RegFunction("New", New);
    r.RegFunction("Init", Init);
    r.RegFunction("CreateNotification", CreateNotification);
    r.RegFunction("CancelNotification", CancelNotification);
    // Inst is registered through its getter, so the shared instance is not made at registration
    // but when GetInst or C++ code first asks for it.
    r.RegStaticVar("Inst", GetInst, nullptr);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
