/*
 * Fills the path settings once, on the first Get, and hands out the same constant record from then
 * on.
 */
#include "frame/lua_const.h"

#include "engine/application.h"

namespace frame {

const LuaConst& LuaConst::Get() {
    static const LuaConst c = [] {
        LuaConst v;
        v.luaDir = engine::Application::dataPath() + "/" + "Vandrel" + "/Lua";
        v.osDir = "Android";
        v.luaResDir = engine::Application::persistentDataPath() + "/" + v.osDir + "/Lua";
        // Built from luaResDir, so it has to come after it.
        v.zbsDir = v.luaResDir + "/mobdebug/";
        return v;
    }();
    return c;
}

}  // namespace frame
