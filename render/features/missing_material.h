// MissingMaterialGuard: a feature whose pass (or a draw of it) needs a material leaves it out while it
// has none, and says so once per feature, so the frame goes on without a failed draw every camera.
#pragma once

#include <string>

#include "engine/log.h"

namespace render {

class MissingMaterialGuard {
  public:
    // Whether the material is there; when it is not, logs one line the first time, saying what is not
    // drawn for want of it.
    template <class M>
    bool Present(const M& material, const std::string& feature, const char* setting,
                 const char* missed = "its pass does not run") {
        if (material) return true;
        if (!reported_) {
            reported_ = true;
            engine::Debug::LogWarning(feature + ": no " + setting + " is set, so " + missed);
        }
        return false;
    }

  private:
    bool reported_ = false;
};

}  // namespace render
