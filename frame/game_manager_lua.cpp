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
    // An empty pointer has no object to ask for its type, so it becomes nil before the dereference
    // below.
    if (!proc) {
        lua_pushnil(L);
        return;
    }
    Proc& p = *proc;
    // typeid of the dereferenced object gives its runtime class, so a ProcInit held as a Proc
    // pointer is looked up as ProcInit and shows that class's members to the script. The cast to
    // void* gives the address of the whole object, which is what the found class describes. A
    // state whose class has no entry is pushed as a plain Proc pointer instead.
    if (const binding::ClassInfo* cls = binding::detail::FindClass(typeid(p)))
        binding::PushObjectBox(L, dynamic_cast<void*>(proc.get()), cls, proc, {}, false);
    else
        Push(L, proc);
}

int ChangeState(lua_State* L) {
    auto [self, next] = binding::CheckArgs<binding::Self<GameManager>, std::shared_ptr<Proc>>(L);
    // The routine that the manager returns is wrapped in a shared Coroutine, which gives the
    // script an object whose isDone it can poll.
    Push(L, std::make_shared<engine::Coroutine>(self->ChangeState(std::move(next))));
    return 1;
}
// Going through PushProc, rather than binding the getter directly, is what lets the script see the
// state's own class. With no state the nil still counts as a value, so the result count stays 1.
int CurrentState(lua_State* L) {
    PushProc(L, binding::CheckSelf<GameManager>(L)->ctrl().CurrProcShared());
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = binding::LuaApiMemberDoc;
// The class names here carry the module prefix, so they must follow the names given to BeginModule
// and BeginClass below.
const binding::LuaApiClassDoc kGameManagerDocs[] = {
    {"LuaFramework.Coroutine",
     "A routine the client started, to poll or wait on.",
     {{"isDone", "Whether it has ended."}}},
    {"LuaFramework.GameManager",
     "The manager that runs the game states: it forwards each frame and physics step to the current "
     "state, and the application's focus, pause, quit and scene-loaded notifications to the scripts.",
     {
         Doc::Method(
             "ChangeState", "(next: LuaFramework.Proc) -> LuaFramework.Coroutine",
             "Switches to the state: the current one ends at once, the next one's scene (if it names one) "
             "is loaded, and two frames later it becomes current and begins. An error for nil, before "
             "anything changes."),
         Doc::Property("CurrentState", "LuaFramework.Proc?", "The current state as its own class, or nil."),
         {"CurrentStateName", "The current state's type, or \"\" when there is none."},
     }},
    {"LuaFramework.Proc",
     "A game state. The client is in at most one at a time; the game manager forwards frames to it.",
     {
         {"type", "Its name: its class name unless the state gives another."},
         {"process", "Runs its per-frame step."},
         {"fixedUpdate", "Runs its per-physics-step step."},
         {"onBegin", "Runs what it does on becoming current."},
         {"onEnd", "Runs what it does on stopping being current."},
         {"loadSceneName", "The scene to load on switching to it, or nil for none."},
     }},
    {"LuaFramework.StartUpProc", "What the two start-up states share: beginning starts the Lua state.", {}},
    {"LuaFramework.ProcInit",
     "The start-up state: it creates and starts the Lua state, runs \"Main.lua\" and calls the global "
     "function \"Main\".",
     {{"New", "A new start-up state."}}},
    {"LuaFramework.ProcInitBattleTest",
     "The battle test's start-up state: as ProcInit, but it calls the global function \"MainBattleTest\".",
     {{"New", "A new battle-test start-up state."}}},
};

// Each base that is registered here comes before the classes that name it: Proc, then StartUpProc,
// then the two start-up states. GameManager names core::Manager as its base, which this function
// does not register.
void RegisterGameManagerWrappers(lua_State* L) {
    binding::Registrar r(L);
    r.Docs(kGameManagerDocs);
    r.BeginModule("LuaFramework");

    r.BeginClass<engine::Coroutine>("Coroutine");
    r.Property<&engine::Coroutine::IsDone>("isDone");
    r.EndClass();

    r.BeginClass<GameManager, core::Manager>("GameManager");
    r.RegFunction("ChangeState", ChangeState);
    // Only a getter function is given; a script switches states through ChangeState.
    r.RegVar("CurrentState", CurrentState, nullptr);
    r.Property<&GameManager::CurrentStateName>("CurrentStateName");
    r.EndClass();

    // No constructor is registered for Proc, so of the classes here scripts can call New only on
    // the two start-up states.
    r.BeginClass<Proc>("Proc");
    r.Property<&Proc::type>("type");
    r.Method<&Proc::process>("process");
    r.Method<&Proc::fixedUpdate>("fixedUpdate");
    r.Method<&Proc::onBegin>("onBegin");
    r.Method<&Proc::onEnd>("onEnd");
    r.Method<&Proc::loadSceneName>("loadSceneName");
    r.EndClass();

    // It adds no members of its own and serves as the link through which the two start-up states
    // inherit those of Proc.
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
