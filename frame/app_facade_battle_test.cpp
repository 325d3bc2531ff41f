/*
 * Starts a battle-test run: it attaches the battle-test managers, prepares the resources, and
 * hands over to the game manager's state switch.
 */
#include <climits>
#include <memory>
#include <stdexcept>

#include "core/app_const.h"
#include "core/app_facade.h"
#include "engine/application.h"
#include "frame/game_manager.h"
#include "frame/main.h"
#include "frame/managers.h"
#include "frame/proc_init.h"
#include "resources/load_manager_utils.h"
#include "resources/resource_manager.h"

// Defined here, beside the game states it switches to.
void core::AppFacade::StartBattleTest() {
    isShuttingDown = false;
    engine::Application::SetRenderFrameInterval(1);
    frame::AttachManagers(*this, frame::ManagerOrder::kBattleTest);
    res::LoadManagerUtils::loadFromEditor = true;
    VersionInfo::onlinePatchVer = INT32_MAX;
    // A missing resource manager is passed over here, while a missing game manager below ends the
    // start with an exception.
    if (auto* resources = resourceManager()) resources->Initialize("data");
    frame::GameManager* game = gameManager();
    if (!game) throw std::runtime_error("StartBattleTest: no manager is registered as \"GameManager\"");
    // ProcInitBattleTest does not begin within this call: the switch routine waits two frames
    // first.
    game->ChangeState(std::make_shared<frame::ProcInitBattleTest>());
}
