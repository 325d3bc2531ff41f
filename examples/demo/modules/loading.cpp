// The demo's loading module: class "Loading". Its "Main" runs at start-up; its "Restart" runs the
// update flow (the demo has nothing to download) and switches to the start-up game state.
#include <memory>
#include <stdexcept>

#include "core/app_facade.h"
#include "engine/code_module.h"
#include "engine/log.h"
#include "frame/game_manager.h"
#include "frame/proc_init.h"

namespace {

void Main() {
    engine::Debug::Log("Loading.Main: loading module ready");
}

void Restart() {
    engine::Debug::Log("Loading.Restart: no update to download, entering ProcInit");
    auto* game = core::AppFacade::Instance()->gameManager();
    if (!game) throw std::runtime_error("Loading.Restart: no game manager");
    game->ChangeState(std::make_shared<frame::ProcInit>());
}

const engine::ModuleOperation kOperations[] = {{"Main", &Main}, {"Restart", &Restart}};
const engine::ModuleClass kClasses[] = {{"Loading", kOperations, 2}};
const engine::ModuleClassTable kTable = {engine::kModuleAbiVersion, kClasses, 1};

}  // namespace

extern "C" __attribute__((visibility("default"))) const engine::ModuleClassTable* vandrel_module_classes() {
    return &kTable;
}
