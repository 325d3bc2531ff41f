/*
 * Writes small files to a scratch directory, then opens and reads them through the Lua mmap
 * module, with the checks made as asserts inside one script.
 */
#include "binding/lua_mmap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "binding/lua_state.h"
#include "binding/native_modules.h"
#include "binding/test/fake_reader.h"

namespace binding {
namespace {

TEST(Mmap, MapsReadsAndCloses) {
    testing::FakeReader reader;
    LuaState s;
    OpenNativeModules(s.L());
    // The process id in the name keeps concurrent runs out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("mmap_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The length 11 (5 + 1 + 5) keeps the embedded zero; without it the string would end at
    // "hello".
    std::ofstream(dir / "f.bin", std::ios::binary) << std::string("hello\0world", 11);
    std::ofstream(dir / "empty.bin", std::ios::binary);
    s.SetGlobal("DIR", dir.string());
    // Offset 11, equal to the size, reads as empty while 12 raises. A failed open returns nil and
    // a message instead of raising.
    s.DoString(
        "local m = assert(mmap.open(DIR .. '/f.bin'))\n"
        "assert(m:size() == 11)\n"
        "assert(m:read(0, 5) == 'hello')\n"
        "assert(m:read(5, 1) == '\\0')\n"
        "assert(m:read(6, 100) == 'world')\n"  // clipped to the end
        "assert(m:read(11, 1) == '')\n"
        "assert(not pcall(m.read, m, 12, 1))\n"
        "assert(not pcall(m.read, m, -1, 1))\n"
        "assert(not pcall(m.read, m, 0, -1))\n"
        "m:close(); m:close()\n"
        "assert(not pcall(m.read, m, 0, 1))\n"
        "local e = assert(mmap.open(DIR .. '/empty.bin'))\n"
        "assert(e:size() == 0 and e:read(0, 4) == '')\n"
        "for _, p in ipairs({ DIR .. '/missing', DIR, DIR .. '/f.bin\\0x' }) do\n"
        "  local none, err = mmap.open(p)\n"
        "  assert(none == nil and type(err) == 'string', p)\n"
        "end\n",
        "t");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace binding
