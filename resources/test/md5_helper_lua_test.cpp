/*
 * Calls the digest and dump helpers from Lua and checks their results and the errors they raise
 * for bad arguments.
 */
#include "resources/md5_helper_lua.h"

#include <gtest/gtest.h>

#include "binding/lua_error.h"
#include "binding/lua_state.h"

namespace {

TEST(MD5HelperLuaTest, ScriptsReachTheDigestAndDumpHelpers) {
    binding::LuaState lua;
    res::RegisterMD5HelperWrappers(lua.L());
    // BytesToIndexArray finds the bytes of value 1. The positions count from zero although the
    // table starts at one: in a, 1, b, 1 they are 1 and 3.
    lua.DoString(
        "assert(MD5Helper.ComputeMD5('abc') == '900150983CD24FB0D6963F7D28E17F72')\n"
        "assert(MD5Helper.MD5ByteToStr(('\\1'):rep(16)) == ('01'):rep(16))\n"
        "assert(Binutils.HexDump(nil) == '<null>')\n"
        "local line = Binutils.HexDump('A')\n"  // 16 a line unless given
        "assert(#line == 79 and line:sub(1, 13) == '00000000   41', line)\n"
        "assert(Binutils.HexDump('AB', 1) == '00000000   41   A\\n00000001   42   B\\n')\n"
        "local at = Binutils.BytesToIndexArray('a\\1b\\1')\n"
        "assert(#at == 2 and at[1] == 1 and at[2] == 3)\n",
        "helpers");
    EXPECT_THROW(lua.DoString("Binutils.HexDump('A', 0)", "zero"), binding::LuaError);
    EXPECT_THROW(lua.DoString("MD5Helper.MD5ByteToStr('short')", "short"), binding::LuaError);
    // The leading = makes Lua use the rest of the chunk name verbatim, which gives the s:1: prefix
    // expected below.
    lua.DoString("local ok, e = pcall(function() Binutils.BytesToIndexArray({}) end) message = e", "=s");
    EXPECT_EQ(lua.GetGlobal<std::string>("message"),
              "s:1: bad argument #1 to 'BytesToIndexArray' (string expected, got table)");
}

}  // namespace
