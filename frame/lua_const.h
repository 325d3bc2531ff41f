// LuaConst: the binding layer's settings record, fixed when first read.
#pragma once

#include <string>

namespace frame {

struct LuaConst {
    std::string luaDir;     // application data folder + "/Vandrel/Lua"
    std::string osDir;      // "Android"
    std::string luaResDir;  // persistent data folder + "/Android/Lua"
    std::string zbsDir;     // luaResDir + "/mobdebug/"
    bool openLuaSocket = true;
    // Off: a loaded module's chunk is named after the module.
    bool openLuaDebugger = false;

    static const LuaConst& Get();
};

}  // namespace frame
