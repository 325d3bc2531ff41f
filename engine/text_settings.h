// The text-rendering package's active settings: an asset that the scripts load from a bundle and
// install. The headless engine renders no text, so it only keeps the asset for whoever reads it.
#pragma once

#include <memory>

#include "engine/asset_bundle.h"

namespace engine {

class TextSettings {
  public:
    static void SetActive(std::shared_ptr<Object> settings) { Slot() = std::move(settings); }
    static const std::shared_ptr<Object>& Active() { return Slot(); }

  private:
    static std::shared_ptr<Object>& Slot() {
        static std::shared_ptr<Object> active;
        return active;
    }
};

}  // namespace engine
