// AttributionSdk: the install-attribution SDK: initialise with the developer key and the application
// identifier, debug logging, start, and in-app events. The desktop default drops everything.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/text_map.h"

namespace engine {

class AttributionSdk {
  public:
    virtual ~AttributionSdk() = default;
    virtual void InitSDK(const std::string& devKey, const std::string& appId) = 0;
    virtual void SetIsDebug(bool debug) = 0;
    virtual void StartSDK() = 0;
    // values may be none.
    virtual void SendEvent(const std::string& name, const std::optional<TextMap>& values) = 0;

    static std::shared_ptr<AttributionSdk> Get();
    static void Set(std::shared_ptr<AttributionSdk> sdk);
};

}  // namespace engine
