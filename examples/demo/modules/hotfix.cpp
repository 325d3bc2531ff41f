// The demo's hot-fix module: class "HotFix". Its "Main" runs before the Lua state starts and gives the
// scripts one function written in module code, HotFix.Greet(name).
#include <stdexcept>
#include <string>

#include "binding/hotfix_code_lua_wrapper_adaptor.h"
#include "binding/lua_registrar.h"
#include "core/app_facade.h"
#include "engine/code_module.h"
#include "engine/log.h"
#include "frame/lua_manager.h"

namespace {

int Greet(lua_State* L) {
    std::string name = luaL_checkstring(L, 1);
    std::string greeting = "hot-fix module greets " + name;
    lua_pushlstring(L, greeting.data(), greeting.size());
    return 1;
}

void Main() {
    auto* lua = core::AppFacade::Instance()->luaManager();
    if (!lua || !lua->lua()) throw std::runtime_error("HotFix.Main: no Lua state");
    binding::Registrar r(lua->lua()->L());
    r.BeginModule("HotFix");
    binding::RegHotfixFunction(r, "Greet", &Greet);
    r.EndModule();
    engine::Debug::Log("HotFix.Main: registered HotFix.Greet");
}

const engine::ModuleOperation kOperations[] = {{"Main", &Main}};
const engine::ModuleClass kClasses[] = {{"HotFix", kOperations, 1}};
const engine::ModuleClassTable kTable = {engine::kModuleAbiVersion, kClasses, 1};

}  // namespace

extern "C" __attribute__((visibility("default"))) const engine::ModuleClassTable* vandrel_module_classes() {
    return &kTable;
}
