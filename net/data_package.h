// One decoded server message, and the process-wide pool its records are recycled through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/containers/concurrent_queue.h"
#include "net/bytes_allocator.h"

namespace net {

class DataPackage {
  public:
    std::int32_t userID = 0;
    std::int32_t msgID = 0;
    std::int32_t roomID = 0;
    std::int32_t requestID = 0;
    std::int32_t sequence = 0;
    std::int32_t flag = 0;  // the header's flag byte, 0 to 255
    std::int32_t apkVersion = 0;
    std::int32_t resVersion = 0;
    std::int32_t dataVersion = 0;
    std::string sessionID;
    ByteChunk data;  // the body; empty when the decode failed
    std::int32_t msgLen = 0;
    std::optional<std::string> e;  // the failure that ended the decode

    // A record from the pool, or a new one when the pool is empty.
    static std::unique_ptr<DataPackage> Get();
    // Puts a record back. Its body, if still held, goes back to the byte pool first.
    static void Return(std::unique_ptr<DataPackage> record);

  private:
    static core::ConcurrentQueue<std::unique_ptr<DataPackage>>& pool();
};

}  // namespace net
