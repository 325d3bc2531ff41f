#include "frame/script_wrappers.h"

#include "binding/delegate_factory.h"
#include "binding/engine_lua.h"
#include "core/app_facade_lua.h"
#include "core/event_manager_lua.h"
#include "core/message_struct_lua.h"
#include "core/thread_manager_lua.h"
#include "core/u_log_lua.h"
#include "frame/game_manager_lua.h"
#include "frame/lua_proc_lua.h"
#include "frame/sound_manager_lua.h"
#include "net/net_lua.h"
#include "platform/platform_wrappers.h"
#include "render/render_wrappers.h"
#include "resources/download_handler_file_range_lua.h"
#include "resources/lua_unzip_helper_lua.h"
#include "resources/md5_helper_lua.h"
#include "resources/resource_manager_lua.h"

namespace frame {

// One line per subsystem's registration function.
void RegisterScriptWrappers(lua_State* L) {
    binding::RegisterEngineWrappers(L);
    core::RegisterAppFacadeWrappers(L);
    core::RegisterMessageStructWrappers(L);
    core::RegisterULogWrappers(L);
    RegisterGameManagerWrappers(L);
    RegisterLuaProcWrappers(L);
    RegisterSoundManagerWrappers(L);
    core::RegisterEventManagerWrappers(L);
    core::RegisterThreadManagerWrappers(L);
    res::RegisterMD5HelperWrappers(L);
    res::RegisterResourceWrappers(L);
    res::RegisterLuaUnzipHelperWrappers(L);
    res::RegisterDownloadHandlerFileRangeWrappers(L);
    net::RegisterNetWrappers(L);
    platform::RegisterPlatformWrappers(L);
    render::RegisterRenderWrappers(L);
}

// One line per delegate signature the wrappers take from scripts, e.g.
//   binding::DelegateFactory::Register<void(int)>("System.Action<int>");
void RegisterDelegateBridges() {
    binding::DelegateFactory::Clear();
}

}  // namespace frame
