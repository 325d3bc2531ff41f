// LuaProc: a game state defined by the scripts as a Lua table.
//
// Each operation calls the table's member of that name with the table and an empty object array; a
// member that is no function is skipped. The state's end releases the table: from then on every
// operation does nothing.
#pragma once

#include <optional>
#include <string>

#include "binding/lua_ref.h"
#include "engine/routine.h"
#include "frame/proc.h"

namespace frame {

class GameManager;

class LuaProc : public Proc {
  public:
    explicit LuaProc(binding::LuaTable table) : mLuaObject(std::move(table)) {}

    // The text field "__cname" of the table ("" when it holds no text there).
    std::string type() const override;
    void process() override { CallMember("process"); }
    void fixedUpdate() override { CallMember("fixedUpdate"); }
    void onBegin() override { CallMember("onBegin"); }
    void onEnd() override;
    // The first result of the member function "loadSceneName" called with the table, as text; none when
    // it is no function (a plain text there is not used) or gives nil.
    std::optional<std::string> loadSceneName() override;

    const binding::LuaTable& LuaObject() const { return mLuaObject; }

  private:
    void CallMember(const char* name);
    binding::LuaTable mLuaObject;
};

// GameManager.ChangeLuaState: wraps the table in a new LuaProc and switches to it.
engine::Coroutine ChangeLuaState(GameManager& gameManager, binding::LuaTable table);

}  // namespace frame
