// MissingMaterialGuard: a feature whose pass needs a material enqueues nothing while it has none, and
// says so once per feature, so the frame goes on without a failed draw every camera.
#pragma once

#include <string>

#include "engine/log.h"

namespace render {

class MissingMaterialGuard {
  public:
    // Whether the material is there; when it is not, logs one line the first time.
    template <class M>
    bool Present(const M& material, const std::string& feature, const char* setting) {
        if (material) return true;
        if (!reported_) {
            reported_ = true;
            engine::Debug::LogWarning(feature + ": no " + setting + " is set, so its pass does not run");
        }
        return false;
    }

  private:
    bool reported_ = false;
};

}  // namespace render
