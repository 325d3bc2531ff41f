#include "binding/lua_file_reader.h"

#include <algorithm>

namespace binding {
namespace {
LuaFileReader* g_current = nullptr;  // main thread only, as every use of the Lua state
}

LuaFileReader::~LuaFileReader() {
    if (g_current == this) g_current = nullptr;
}

LuaFileReader* LuaFileReader::Current() {
    return g_current;
}
void LuaFileReader::Install(LuaFileReader* reader) {
    g_current = reader;
}

std::string MakeSearchEntry(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path.back() != '/') path += '/';
    return path + "?.lua";
}

}  // namespace binding
