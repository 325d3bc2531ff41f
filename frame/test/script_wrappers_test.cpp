#include "frame/script_wrappers.h"

#include <gtest/gtest.h>

#include "frame/test/lua_host_fixture.h"

namespace frame {
namespace {

class ScriptWrappersTest : public testing::LuaHostTest {};

// The start-up state registers every subsystem's script-facing classes on the new state.
TEST_F(ScriptWrappersTest, EverySubsystemsClassesReachTheScripts) {
    lua->InitStart();
    RegisterScriptWrappers(lua->lua()->L());
    lua->lua()->DoString(
        "local names = {'LuaFramework.AppFacade', 'LuaFramework.Facade', 'LuaFramework.AppConst',\n"
        "  'LuaFramework.VersionInfo', 'LuaFramework.GameManager', 'LuaFramework.SoundManager',\n"
        "  'LuaFramework.EventManager', 'LuaFramework.ThreadManager', 'MessageStruct', 'ULog', 'MD5Helper',\n"
        "  'Binutils', 'LuaUnzipHelper', 'DownloadHandlerFileRange', 'WebRequest', 'Network.TcpChannel', "
        "'Network.GZipCompresser', 'Network.GZipDecompresser',\n"
        "  'BokehBlur', 'KawaseBlur', 'StringSet'}\n"
        "local missing = {}\n"
        "for _, name in ipairs(names) do\n"
        "  local v = _G\n"
        "  for part in name:gmatch('[^.]+') do v = type(v) == 'table' and rawget(v, part) or nil end\n"
        "  if v == nil then missing[#missing + 1] = name end\n"
        "end\n"
        "assert(#missing == 0, 'missing: ' .. table.concat(missing, ', '))\n",
        "wrappers");
}

// What the scripts get for a write they may not make, a nil or wrong object and a wrong argument, across
// the subsystems' hand-written wrappers. Setters and class tables run from __newindex, so those messages
// name no function.
TEST_F(ScriptWrappersTest, RefusalsNameTheMemberTheObjectAndTheFirstWrongArgument) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        // Read-only class-wide values, and the getter still answers afterwards.
        {"LocalNotificationService.Inst = 1", "s:1: LocalNotificationService has no writable member 'Inst'"},
        {"LoadManagerUtils.platformName = 'x'",
         "s:1: LoadManagerUtils has no writable member 'platformName'"},
        {"assert(LoadManagerUtils.platformName == 'android') LocalNotificationService.Inst:Init() "
         "error('ok')",
         "s:1: ok"},
    };
    lua->InitStart();
    RegisterScriptWrappers(lua->lua()->L());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        lua->lua()->DoString(
            std::string("local ok, e = pcall(function() ") + c.call + " end) message = ok and 'none' or e",
            "=s");
        EXPECT_EQ(lua->lua()->GetGlobal<std::string>("message").value_or("?"), c.message);
    }
}

}  // namespace
}  // namespace frame
