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

}  // namespace
}  // namespace frame
