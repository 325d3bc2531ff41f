/*
 * Wraps a progress callback so that its calls land on the main thread.
 */
#include "resources/main_thread_progress.h"

#include <memory>

#include "engine/log.h"
#include "resources/res_events.h"

namespace res {

std::function<void(float)> OnMainThread(std::function<void(float)> callback) {
    if (!callback) return nullptr;
    // Shared, so calls still queued keep the callback alive after the wrapper is gone.
    auto shared = std::make_shared<std::function<void(float)>>(std::move(callback));
    return [shared](float value) {
        if (engine::Logger::OnMainThread()) return (*shared)(value);
        PostToMainThread([shared, value] { (*shared)(value); });
    };
}

}  // namespace res
