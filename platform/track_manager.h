// TrackManager: the scripts' one analytics call, fanned out by track type: 1 attribution, 2 the analytics
// SDK, 3 the social SDK's app events; any other type sends nothing. Numbers in the values are read in
// the fixed "en-US" form, whatever the process locale. Main thread only.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/text_map.h"

namespace platform {

class TrackManager {
  public:
    enum TrackType : int { kAttribution = 1, kFirebase = 2, kFacebook = 3 };

    // Raises std::invalid_argument when a value that must be a number is not one; nothing is sent then.
    static void TrackEvent(const std::optional<std::string>& name, int type,
                           const std::optional<engine::TextMap>& values);
};

}  // namespace platform
