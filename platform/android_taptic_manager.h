// AndroidTapticManager: one haptic pulse through the Android player view's haptic feedback. The handles
// it needs (the virtual-key feedback constant and the player view) are made on the first pulse that
// reaches them both and kept for the process; a failure keeps nothing, so the next pulse tries again.
// Main thread only.
#pragma once

#include <memory>

#include "engine/java_bridge.h"

namespace platform {

class AndroidTapticManager {
  public:
    static constexpr const char* kFeedbackConstants = "android.view.HapticFeedbackConstants";
    static constexpr const char* kVirtualKey = "VIRTUAL_KEY";
    // The activity's field that holds the engine's player view.
    static constexpr const char* kPlayerViewField = "mOrvexPlayer";

    // True when Android performed the feedback. Java failures propagate to the caller.
    static bool HapticFeedback();

    // Back to class initialisation (tests).
    static void ResetStatics();

  private:
    struct HapticFeedbackManager {
        int HapticFeedbackConstantsKey = 0;
        engine::JavaObject playerView;
    };
    static inline std::unique_ptr<HapticFeedbackManager> handles_;
};

}  // namespace platform
