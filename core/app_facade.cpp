/*
 * Keeps the one facade and the module runner in function-local statics, so both exist whenever
 * they are first needed. They are independent: Destroy empties the facade's slot and leaves the
 * runner installed.
 */
#include "core/app_facade.h"

#include "engine/log.h"

namespace core {
namespace {
std::shared_ptr<AppFacade>& Slot() {
    static std::shared_ptr<AppFacade> instance;
    return instance;
}
AppFacade::ModuleOperationRunner& Runner() {
    static AppFacade::ModuleOperationRunner runner;
    return runner;
}
}  // namespace

// The reference is to the slot itself, so it reads null after Destroy; copy the pointer to keep
// the facade.
const std::shared_ptr<AppFacade>& AppFacade::Instance() {
    if (!Slot()) Slot() = std::make_shared<AppFacade>();
    return Slot();
}

void AppFacade::Destroy() {
    Slot().reset();
}

void AppFacade::SetModuleOperationRunner(ModuleOperationRunner runner) {
    Runner() = std::move(runner);
}

void AppFacade::StartUp() {
    isShuttingDown = false;
    // The empty runner is tested first, because calling an empty std::function throws. It then
    // counts as a failed start, like an answer of false.
    if (!Runner() || !Runner()(kLoadingModulePath, "Loading", "Restart"))
        engine::Debug::LogError(
            std::string("StartUp: no loading module with Loading.Restart is loaded for ") +
            kLoadingModulePath);
}

}  // namespace core
