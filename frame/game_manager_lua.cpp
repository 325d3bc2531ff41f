// Script wrappers of the game manager and the game states: argument checks, the call, the results.
#include "frame/game_manager_lua.h"

#include <memory>

#include "binding/lua_registrar.h"
#include "binding/lua_stack.h"
#include "engine/routine.h"
#include "frame/game_manager.h"
#include "frame/proc_init.h"

namespace frame {
namespace {

using binding::Check;
using binding::Push;

// A state as the most derived class the scripts know for it.
void PushProc(lua_State* L, const std::shared_ptr<Proc>& proc) {
    if (!proc) {
        lua_pushnil(L);
        return;
    }
    Proc& p = *proc;
    if (const binding::ClassInfo* cls = binding::detail::FindClass(typeid(p)))
        binding::PushObjectBox(L, dynamic_cast<void*>(proc.get()), cls, proc, {}, false);
    else
        Push(L, proc);
}

GameManager* Self(lua_State* L) {
    return Check<GameManager*>(L, 1);
}

int ChangeState(lua_State* L) {
    GameManager* self = Self(L);
    auto next = Check<std::shared_ptr<Proc>>(L, 2);
    Push(L, std::make_shared<engine::Coroutine>(self->ChangeState(std::move(next))));
    return 1;
}
int CurrentState(lua_State* L) {
    PushProc(L, Self(L)->ctrl().CurrProcShared());
    return 1;
}
int CurrentStateName(lua_State* L) {
    Push(L, Self(L)->CurrentStateName());
    return 1;
}

Proc* P(lua_State* L) {
    return Check<Proc*>(L, 1);
}
int Type(lua_State* L) {
    Push(L, P(L)->type());
    return 1;
}
int Process(lua_State* L) {
    P(L)->process();
    return 0;
}
int FixedUpdate(lua_State* L) {
    P(L)->fixedUpdate();
    return 0;
}
int OnBegin(lua_State* L) {
    P(L)->onBegin();
    return 0;
}
int OnEnd(lua_State* L) {
    P(L)->onEnd();
    return 0;
}
int LoadSceneName(lua_State* L) {
    Push(L, P(L)->loadSceneName());
    return 1;
}

template <class T>
int New(lua_State* L) {
    Push(L, std::make_shared<T>());
    return 1;
}

int IsDone(lua_State* L) {
    Push(L, Check<engine::Coroutine*>(L, 1)->IsDone());
    return 1;
}

}  // namespace

void RegisterGameManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("LuaFramework");

    r.BeginClass<engine::Coroutine>("Coroutine");
    r.RegVar("isDone", IsDone, nullptr);
    r.EndClass();

    r.BeginClass<GameManager, core::Manager>("GameManager");
    r.RegFunction("ChangeState", ChangeState);
    r.RegVar("CurrentState", CurrentState, nullptr);
    r.RegVar("CurrentStateName", CurrentStateName, nullptr);
    r.EndClass();

    r.BeginClass<Proc>("Proc");
    r.RegVar("type", Type, nullptr);
    r.RegFunction("process", Process);
    r.RegFunction("fixedUpdate", FixedUpdate);
    r.RegFunction("onBegin", OnBegin);
    r.RegFunction("onEnd", OnEnd);
    r.RegFunction("loadSceneName", LoadSceneName);
    r.EndClass();

    r.BeginClass<StartUpProc, Proc>("StartUpProc");
    r.EndClass();
    r.BeginClass<ProcInit, StartUpProc>("ProcInit");
    r.RegFunction("New", New<ProcInit>);
    r.EndClass();
    r.BeginClass<ProcInitBattleTest, StartUpProc>("ProcInitBattleTest");
    r.RegFunction("New", New<ProcInitBattleTest>);
    r.EndClass();

    r.EndModule();
}

}  // namespace frame
