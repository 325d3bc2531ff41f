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

using binding::Check;
using binding::Push;

LocalNotificationService* Self(lua_State* L) {
    LocalNotificationService* self = Check<LocalNotificationService*>(L, 1);
    if (!self) luaL_error(L, "LocalNotificationService: no instance");
    return self;
}

int New(lua_State* L) {
    Push(L, std::make_shared<LocalNotificationService>());
    return 1;
}
int GetInst(lua_State* L) {
    Push(L, &LocalNotificationService::Inst());
    return 1;
}
int Init(lua_State* L) {
    Self(L)->Init();
    return 0;
}
int CreateNotification(lua_State* L) {
    LocalNotificationService* self = Self(L);
    self->CreateNotification(Check<std::string>(L, 2), Check<int>(L, 3), Check<std::string>(L, 4));
    return 0;
}
int CancelNotification(lua_State* L) {
    Self(L)->CancelNotification(Check<std::string>(L, 2));
    return 0;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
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
    r.RegStaticVar("Inst", GetInst, nullptr);
    r.EndClass();
    r.EndModule();
}

}  // namespace platform
