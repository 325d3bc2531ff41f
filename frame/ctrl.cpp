#include "frame/ctrl.h"

#include <stdexcept>

#include "core/app_facade.h"
#include "frame/game_manager.h"

namespace frame {

void Ctrl::process() {
    if (_curProc) _curProc->process();
}

void Ctrl::fixedUpdate() {
    if (_curProc) _curProc->fixedUpdate();
}

void Ctrl::EndCurrent() {
    // onEnd sees its state still current; the state is cleared afterwards, also when onEnd fails, so an
    // ended state never stays current.
    if (!_curProc) return;
    const std::shared_ptr<Proc> ending = _curProc;  // kept alive while its onEnd runs
    struct Clear {
        std::shared_ptr<Proc>& current;
        ~Clear() { current = nullptr; }
    } clear{_curProc};
    ending->onEnd();
}

engine::Routine Ctrl::doChangeProc(std::shared_ptr<Proc> next) {
    EndCurrent();
    if (auto scene = next->loadSceneName()) {
        if (sceneLoader_)
            sceneLoader_(*scene);
        else
            LoadStateScene(*scene);
    }
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // An overlapping switch may have begun its state meanwhile: end it, so every begun state ends once.
    EndCurrent();
    _curProc = next;
    next->onBegin();
}

engine::Coroutine Ctrl::changeProc(std::shared_ptr<Proc> next) {
    if (!next) throw std::invalid_argument("ChangeState needs a state");
    GameManager* host = core::AppFacade::Instance()->gameManager();
    if (!host) throw std::runtime_error("ChangeState: no manager is registered as \"GameManager\"");
    return host->StartCoroutine(doChangeProc(std::move(next)));
}

}  // namespace frame
