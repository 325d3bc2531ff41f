#include "engine/routine.h"

namespace engine::detail {

void RoutineTask::Destroy() {
    done = true;
    other.reset();
    poll = nullptr;
    if (root) {
        // Destroying the outermost frame destroys the nested routines it is waiting in.
        auto frame = root;
        root = {};
        leaf = {};
        frame.destroy();
    }
}

}  // namespace engine::detail
