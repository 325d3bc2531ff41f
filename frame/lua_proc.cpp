#include "frame/lua_proc.h"

#include <memory>

#include "binding/object_array.h"
#include "frame/game_manager.h"

namespace frame {

std::string LuaProc::type() const {
    return mLuaObject.Get<std::string>("__cname").value_or("");
}

void LuaProc::CallMember(const char* name) {
    if (!mLuaObject) return;
    auto fn = mLuaObject.Get<binding::LuaFunction>(name);
    if (!fn || !*fn) return;
    fn->Call(mLuaObject, std::make_shared<binding::ObjectArray>());
}

void LuaProc::onEnd() {
    CallMember("onEnd");
    mLuaObject.Release();
}

std::optional<std::string> LuaProc::loadSceneName() {
    if (!mLuaObject) return std::nullopt;
    auto fn = mLuaObject.Get<binding::LuaFunction>("loadSceneName");
    if (!fn || !*fn) return std::nullopt;
    lua_State* L = mLuaObject.state();
    binding::StackGuard guard(L);
    fn->Push(L);
    mLuaObject.Push(L);
    binding::PCall(L, 1, 1);
    if (lua_type(L, -1) != LUA_TSTRING && lua_type(L, -1) != LUA_TNUMBER) return std::nullopt;
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    return std::string(s, n);
}

engine::Coroutine ChangeLuaState(GameManager& gameManager, binding::LuaTable table) {
    return gameManager.ChangeState(std::make_shared<LuaProc>(std::move(table)));
}

}  // namespace frame
