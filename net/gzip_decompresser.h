// The message decoder of one connection: turns each cut frame body into a pooled DataPackage,
// gunzipping the body when bit 0 of the flag is set.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "core/containers/ring_queue.h"
#include "net/bytes_allocator.h"
#include "net/data_package.h"
#include "net/wire_format.h"

namespace net {

class GZipDecompresser {
  public:
    explicit GZipDecompresser(std::int32_t maxInflatedLength = NetLimits{}.maxInflatedLength,
                              BytesAllocator& pool = BytesAllocator::Shared());
    ~GZipDecompresser();
    GZipDecompresser(const GZipDecompresser&) = delete;
    GZipDecompresser& operator=(const GZipDecompresser&) = delete;

    // Decodes the frame body at once and takes the chunk over.
    void AddDecompressJob(ByteChunk frame);
    // Decodes one frame body into a queued record and returns it (still owned by the queue). A frame
    // that cannot be decoded yields a record with e set and no body; nothing is thrown.
    DataPackage* DoGZipDecompresser(ByteChunk frame);
    // The oldest queued record, or null.
    std::unique_ptr<DataPackage> TryGetDataPackage();
    // Gives the bodies of every queued record back to the byte pool and forgets the records.
    void Destroy();

    std::int32_t BUFFER_SIZE() const { return _bufferSize; }

  private:
    // Inflates a gzip body into a pooled chunk; throws with the reason.
    ByteChunk Inflate(std::span<const std::uint8_t> body);
    // Inflates a gzip body into Buffer, growing it, and returns the inflated length; throws with the reason.
    std::int32_t InflateToBuffer(std::span<const std::uint8_t> body);
    // The size the scratch buffer doubles to when an inflate fills it.
    std::int32_t GrownBufferSize() const;

    struct InflateStream;
    std::unique_ptr<InflateStream> _inflate;
    BytesAllocator& _pool;
    std::int32_t _maxInflatedLength;
    std::int32_t _bufferSize = 1024;  // the scratch buffer's size, allocated when first needed
    std::int32_t _bufferAllocated = 0;
    std::unique_ptr<std::uint8_t[]> Buffer;
    std::mutex _queueLock;
    core::RingQueue<std::unique_ptr<DataPackage>> DecompressOutputQueue;
};

}  // namespace net
