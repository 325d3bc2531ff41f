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

int ChangeState(lua_State* L) {
    auto [self, next] = binding::CheckArgs<binding::Self<GameManager>, std::shared_ptr<Proc>>(L);
    Push(L, std::make_shared<engine::Coroutine>(self->ChangeState(std::move(next))));
    return 1;
}
int CurrentState(lua_State* L) {
    PushProc(L, binding::CheckSelf<GameManager>(L)->ctrl().CurrProcShared());
    return 1;
}

}  // namespace

void RegisterGameManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.BeginModule("LuaFramework");

    r.BeginClass<engine::Coroutine>("Coroutine");
    r.Property<&engine::Coroutine::IsDone>("isDone");
    r.EndClass();

    r.BeginClass<GameManager, core::Manager>("GameManager");
    r.RegFunction("ChangeState", ChangeState);
    r.RegVar("CurrentState", CurrentState, nullptr);
    r.Property<&GameManager::CurrentStateName>("CurrentStateName");
    r.EndClass();

    r.BeginClass<Proc>("Proc");
    r.Property<&Proc::type>("type");
    r.Method<&Proc::process>("process");
    r.Method<&Proc::fixedUpdate>("fixedUpdate");
    r.Method<&Proc::onBegin>("onBegin");
    r.Method<&Proc::onEnd>("onEnd");
    r.Method<&Proc::loadSceneName>("loadSceneName");
    r.EndClass();

    r.BeginClass<StartUpProc, Proc>("StartUpProc");
    r.EndClass();
    r.BeginClass<ProcInit, StartUpProc>("ProcInit");
    r.Constructor<ProcInit>("New");
    r.EndClass();
    r.BeginClass<ProcInitBattleTest, StartUpProc>("ProcInitBattleTest");
    r.Constructor<ProcInitBattleTest>("New");
    r.EndClass();

    r.EndModule();
}

}  // namespace frame
