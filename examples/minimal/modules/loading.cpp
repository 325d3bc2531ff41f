// The minimal game's loading module: class "Loading". Start-up runs its "Main"; its "Restart", on the
// first frame, has no update to fetch and switches to the start-up game state, which runs Main.lua.
#include <memory>

#include "core/app_facade.h"
#include "engine/code_module.h"
#include "frame/game_manager.h"
#include "frame/proc_init.h"

namespace {

void Main() {}

void Restart() {
    core::AppFacade::Instance()->gameManager()->ChangeState(std::make_shared<frame::ProcInit>());
}

const engine::ModuleOperation kOperations[] = {{"Main", &Main}, {"Restart", &Restart}};
const engine::ModuleClass kClasses[] = {{"Loading", kOperations, 2}};
const engine::ModuleClassTable kTable = {engine::kModuleAbiVersion, kClasses, 1};

}  // namespace

extern "C" __attribute__((visibility("default"))) const engine::ModuleClassTable* vandrel_module_classes() {
    return &kTable;
}
