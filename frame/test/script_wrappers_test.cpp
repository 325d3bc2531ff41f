/*
 * Runs Lua chunks on a state that RegisterScriptWrappers has filled with the native classes, and
 * judges the result as a script sees it. Both tests take the same path: InitStart, registration on
 * the raw state, then DoString. The first walks the global tables and lets a Lua assert fail the
 * chunk if a class is absent. The second provokes errors, catches each with pcall and carries the
 * text back to C++ through the global `message`, where it is compared whole.
 */
#include "frame/script_wrappers.h"

#include <gtest/gtest.h>

#include "frame/test/lua_host_fixture.h"

namespace frame {
namespace {

// Adds nothing to LuaHostTest, which supplies the `lua` host the tests use; it exists to give them
// a suite name of their own.
class ScriptWrappersTest : public testing::LuaHostTest {};

// The start-up state registers every subsystem's script-facing classes on the new state.
TEST_F(ScriptWrappersTest, EverySubsystemsClassesReachTheScripts) {
    lua->InitStart();
    RegisterScriptWrappers(lua->lua()->L());
    // Each dotted name is followed one part at a time from _G, so 'Network.TcpChannel' looks up
    // Network and then TcpChannel inside it. rawget bypasses __index, so a name counts only if it
    // is stored in the table itself, and a class's own lookup code cannot answer or raise. Once a
    // part is absent v stays nil, because the type test guards the next step. The names are
    // gathered before the assert, so one failure lists them all.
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
        // Pasted into a function body, so it has to be one or more Lua statements; a bare
        // expression would not compile.
        const char* call;
        // The complete error text, position prefix included, since the comparison is for equality.
        const char* message;
    };
    // The argument number depends on how the call is written. With a dot the object is #1, as in
    // Init(nil); with a colon Lua leaves the object out of the count, so 'hello' in Send('hello')
    // is #1 although the native function receives it second. The type named is the one the wrapper
    // asks for, not always the class called through: BundleManager.Init(nil, 'x') expects an
    // ILoadManager. 1e300 is a number but fits no integer, hence "integer in range". In the row
    // ending in error('ok'), that text can only appear if everything before it succeeded.
    const Case cases[] = {
        // Read-only class-wide values, and the getter still answers afterwards.
        {"LocalNotificationService.Inst = 1", "s:1: LocalNotificationService has no writable member 'Inst'"},
        {"LoadManagerUtils.platformName = 'x'",
         "s:1: LoadManagerUtils has no writable member 'platformName'"},
        {"assert(LoadManagerUtils.platformName == 'android') LocalNotificationService.Inst:Init() "
         "error('ok')",
         "s:1: ok"},
        // A nil object, to one wrapper of each file of hand-written wrappers (accessors reached through
        // the class's __index run from C, so they name no function).
        {"PlatformUtilsSharp.OnGPlusSignIn(nil, '{}')",
         "s:1: bad argument #1 to 'OnGPlusSignIn' (PlatformUtilsSharp expected, got nil)"},
        {"LocalNotificationService.Init(nil)",
         "s:1: bad argument #1 to 'Init' (LocalNotificationService expected, got nil)"},
        {"ISignInManager.Login(nil)", "s:1: bad argument #1 to 'Login' (ISignInManager expected, got nil)"},
        {"Network.TcpChannel.Connect(nil)",
         "s:1: bad argument #1 to 'Connect' (Network.TcpChannel expected, got nil)"},
        {"Network.GZipDecompresser.TryGetDataPackage(nil)",
         "s:1: bad argument #1 to 'TryGetDataPackage' (Network.GZipDecompresser expected, got nil)"},
        {"LuaFramework.Facade.GetManagerByName(nil, 'x')",
         "s:1: bad argument #1 to 'GetManagerByName' (LuaFramework.Facade expected, got nil)"},
        {"LuaFramework.EventManager.RegisterEvent(nil, 1)",
         "s:1: bad argument #1 to 'RegisterEvent' (LuaFramework.EventManager expected, got nil)"},
        {"MessageStruct.__index(nil, 'param')", "bad argument #1 to '?' (MessageStruct expected, got nil)"},
        {"LuaFramework.ThreadManager.SetJob(nil, print)",
         "s:1: bad argument #1 to 'SetJob' (LuaFramework.ThreadManager expected, got nil)"},
        {"LuaFramework.GameManager.ChangeState(nil)",
         "s:1: bad argument #1 to 'ChangeState' (LuaFramework.GameManager expected, got nil)"},
        {"LuaFramework.GameManager.ChangeLuaState(nil, {})",
         "s:1: bad argument #1 to 'ChangeLuaState' (LuaFramework.GameManager expected, got nil)"},
        {"LuaFramework.SoundManager.PlayVoice(nil, {})",
         "s:1: bad argument #1 to 'PlayVoice' (LuaFramework.SoundManager expected, got nil)"},
        {"BoolArray.__index(nil, 'Length')", "bad argument #1 to '?' (BoolArray expected, got nil)"},
        {"ObjectArray.__index(nil, 'Length')", "bad argument #1 to '?' (ObjectArray expected, got nil)"},
        {"BokehBlur.__index(nil, 'settings')", "bad argument #1 to '?' (BokehBlur expected, got nil)"},
        {"ILoadManager.FileExists(nil, 'x')",
         "s:1: bad argument #1 to 'FileExists' (ILoadManager expected, got nil)"},
        {"BundleManager.Init(nil, 'x')", "s:1: bad argument #1 to 'Init' (ILoadManager expected, got nil)"},
        {"DownloadHandlerFileRange.__index(nil, 'StartDownloadEvent')",
         "bad argument #1 to '?' (DownloadHandlerFileRange expected, got nil)"},
        {"Transform.LookAt(nil, Vector3.New())",
         "s:1: bad argument #1 to 'LookAt' (Transform expected, got nil)"},
        {"PlatformUtilsSharp.OnGPlusSignIn(5, '{}')",
         "s:1: bad argument #1 to 'OnGPlusSignIn' (PlatformUtilsSharp expected, got number)"},
        // Several wrong arguments: the first is reported.
        {"Network.TcpChannel.New():Send('hello')",
         "s:1: bad argument #1 to 'Send' (number expected, got string)"},
        {"Network.TcpChannel.New({}, 'x')", "s:1: bad argument #1 to 'New' (string expected, got table)"},
        {"PlatformUtilsSharp.ContactUs({}, {}, {})",
         "s:1: bad argument #1 to 'ContactUs' (string expected, got table)"},
        {"PlatformUtilsSharp.InitAppsFlyer({}, {})",
         "s:1: bad argument #1 to 'InitAppsFlyer' (string expected, got table)"},
        {"LocalNotificationService.Inst:CreateNotification({}, 'x', {})",
         "s:1: bad argument #1 to 'CreateNotification' (string expected, got table)"},
        {"MessageStruct.New(1e300, 5)",
         "s:1: bad argument #1 to 'New' (integer in range expected, got number)"},
        {"LoadManager.New():LoadText({}, {}, {})",
         "s:1: bad argument #1 to 'LoadText' (string expected, got table)"},
        {"AssetManager.Load(nil, {})", "s:1: bad argument #1 to 'Load' (ILoadManager expected, got nil)"},
        {"Binutils.HexDump({}, {})", "s:1: bad argument #1 to 'HexDump' (string expected, got table)"},
        {"Quaternion.Euler('a', {}, {})", "s:1: bad argument #1 to 'Euler' (number expected, got string)"},
        {"GameObject.New('x').transform:LookAt('a', 'b')",
         "s:1: bad argument #1 to 'LookAt' (Vector3 expected, got string)"},
    };
    // One state serves all the rows in order. That is what lets the platformName row read the
    // value back after the refused write in the row before it.
    lua->InitStart();
    RegisterScriptWrappers(lua->lua()->L());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        lua->lua()->DoString(
            std::string("local ok, e = pcall(function() ") + c.call + " end) message = ok and 'none' or e",
            "=s");
        // The "?" stands in when `message` cannot be read as a string, so the row fails with a
        // readable difference and the loop goes on.
        EXPECT_EQ(lua->lua()->GetGlobal<std::string>("message").value_or("?"), c.message);
    }
}

}  // namespace
}  // namespace frame
