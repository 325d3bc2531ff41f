// The stream framer of one connection: gathers received pieces and cuts them into one pooled chunk
// per frame body (the bytes after the length prefix).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/containers/ring_queue.h"
#include "net/bytes_allocator.h"
#include "net/wire_format.h"

namespace net {

class TcpStreamCoDec {
  public:
    static constexpr std::int32_t msgLengthSize = kFrameLengthSize;

    explicit TcpStreamCoDec(std::int32_t maxFrameLength = NetLimits{}.maxFrameLength,
                            BytesAllocator& pool = BytesAllocator::Shared());
    ~TcpStreamCoDec();  // cut frames not taken go back to the pool
    TcpStreamCoDec(const TcpStreamCoDec&) = delete;
    TcpStreamCoDec& operator=(const TcpStreamCoDec&) = delete;

    // Appends the piece and cuts every complete frame (straight from the piece when nothing is held,
    // so the split buffer takes only unfinished frames). The caller keeps the piece. Throws
    // FramingError for a negative length or one above the maximum; the framer is then of
    // no further use.
    void Decode(const ByteChunk& piece) {
        Decode(std::span<const std::uint8_t>(piece.data(), piece.length()));
    }
    void Decode(std::span<const std::uint8_t> piece);

    // The oldest cut frame body, or an empty chunk.
    ByteChunk GetReceivedObject();

    // Moves count bytes from src to dst (dst <= src) within one array.
    static void MemMove(std::uint8_t* array, std::int32_t src, std::int32_t dst, std::int32_t count);

    std::int32_t BufferSize() const { return _splitBuffLen; }
    std::int32_t HeldBytes() const { return _curSplitPos; }

  private:
    // Cuts every complete frame at the start of bytes (held of them), queueing their bodies; gives the
    // number of bytes cut. Throws FramingError for a bad length.
    std::size_t CutFrames(const std::uint8_t* bytes, std::size_t held);

    BytesAllocator& _pool;
    std::int32_t _maxFrameLength;
    std::unique_ptr<std::uint8_t[]> _splitBuff;
    std::int32_t _splitBuffLen = 1024;
    std::int32_t _curSplitPos = 0;
    core::RingQueue<ByteChunk> _recvMsg;
};

}  // namespace net
