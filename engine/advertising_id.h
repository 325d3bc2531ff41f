// AdvertisingId: the platform's advertising identifier, asked for once and answered later on the main
// thread with the identifier, whether tracking is enabled, and an error text ("" on success).
//
// The desktop default has no advertising identifier: it refuses the request and never answers.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

using AdvertisingIdCallback =
    std::function<void(const std::string& advertisingId, bool trackingEnabled, const std::string& error)>;

class AdvertisingId {
  public:
    virtual ~AdvertisingId() = default;
    // True when an answer will come.
    virtual bool Request(AdvertisingIdCallback callback) = 0;

    static std::shared_ptr<AdvertisingId> Get();
    static void Set(std::shared_ptr<AdvertisingId> service);
};

}  // namespace engine
