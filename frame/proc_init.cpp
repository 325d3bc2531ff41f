#include "frame/proc_init.h"

#include <any>

#include "core/app_facade.h"
#include "core/event_manager.h"
#include "engine/application.h"
#include "frame/hotfix_code_manager.h"
#include "frame/lua_start.h"
#include "platform/local_notification_service.h"
#include "resources/resource_manager.h"

namespace frame {

// The Lua start, in this order. Each step joins here when the unit it calls exists:
//   1. LocalNotificationService.Inst.Init(): cancel the stored local notifications again.
//   2. ResourceManager.Initialize("data") on the manager registered as "ResourceManager".
//   3. LuaManager.InitStart(): the Lua state with its native modules, MULTI_THREAD_LUA_GC = true.
//   4. Register the generated script wrappers; empty the delegate factories, register the bridges again.
//   5. HotfixCodeManager.InitHotfixDll("Hotfix/hotfix.dll.txt", "hotfix", "HotFix"); its result is not used.
//   6. LuaManager.InitStart1(): search paths, binding start, frame beats, render hooks, collection thread.
//   7. The Lua global BundleID = the application's package name.
//   8. Run "Main.lua".
//   9. Call the Lua global startFunction_; an error when it is not a function.
// An error in any step ends onBegin there; the engine logs it and this state stays current. The client
// has nothing to run without its Lua start, so the run ends too, with status 1.
void StartUpProc::onBegin() {
    try {
        // 1.
        platform::LocalNotificationService::Inst().Init();
        // 2.
        if (auto* resources = core::AppFacade::Instance()->resourceManager()) resources->Initialize("data");
        // 3, 4.
        LuaStartCreate();
        // 5. A refused module does not stop the start.
        if (auto* hotfix = core::AppFacade::Instance()->hotfixCodeManager())
            hotfix->InitHotfixDll(kHotfixModule, "hotfix", "HotFix");
        // 6 to 9.
        LuaStartRun(startFunction_);
    } catch (...) {
        engine::Application::Quit(1);
        throw;
    }
}

void StartUpProc::onEnd() {
    if (auto* events = core::AppFacade::Instance()->eventManager())
        events->DispatchEvent("ui_lua_start", std::any());
}

}  // namespace frame
