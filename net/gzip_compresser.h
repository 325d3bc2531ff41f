// Gzips a whole byte buffer on a thread-pool task; the returned job record holds the compressed bytes.
//
// Each call owns one ThreadJob with id 0 and no thread of its own, which no manager lists; cancelling
// it does not stop the task. The result is a std::vector<uint8_t> holding one gzip member (RFC 1952).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/singleton.h"
#include "core/thread_job.h"

namespace net {

class GZipCompresser : public core::Singleton<GZipCompresser> {
  public:
    // Returns at once; a failure is logged with "Job Exception: " and lands in the job's error.
    static std::shared_ptr<core::ThreadJob> CompressAsync(std::vector<uint8_t> bytes);

    // The compression itself, on the calling thread; std::runtime_error when zlib fails.
    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes);
};

}  // namespace net
