/*
 * Gives a haptic pulse over JNI, looking up the feedback constant and player view once and reusing
 * them until ResetStatics drops them.
 */
#include "platform/android_taptic_manager.h"

#include "platform/platform_utils_sharp.h"

namespace platform {

bool AndroidTapticManager::HapticFeedback() {
    if (!handles_) {
        // Filled as a local and moved into handles_ last: an exception from a lookup leaves
        // handles_ null.
        auto handles = std::make_unique<HapticFeedbackManager>();
        handles->HapticFeedbackConstantsKey = engine::JavaClass(kFeedbackConstants).GetStaticInt(kVirtualKey);
        engine::JavaObject activity =
            engine::JavaClass(PlatformUtilsSharp::kPlayerClass).GetStaticObject("currentActivity");
        handles->playerView = activity.GetObject(kPlayerViewField);
        handles_ = std::move(handles);
    }
    return handles_->playerView.Call<bool>("performHapticFeedback", {handles_->HapticFeedbackConstantsKey});
}

void AndroidTapticManager::ResetStatics() {
    handles_.reset();
}

}  // namespace platform
