#include "net/tcp_stream_co_dec.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace net {

TcpStreamCoDec::TcpStreamCoDec(std::int32_t maxFrameLength, BytesAllocator& pool)
    : _pool(pool), _maxFrameLength(maxFrameLength), _splitBuff(std::make_unique<std::uint8_t[]>(1024)) {}

TcpStreamCoDec::~TcpStreamCoDec() = default;

void TcpStreamCoDec::MemMove(std::uint8_t* array, std::int32_t src, std::int32_t dst, std::int32_t count) {
    if (count > 0) std::memmove(array + dst, array + src, static_cast<std::size_t>(count));
}

std::size_t TcpStreamCoDec::CutFrames(const std::uint8_t* bytes, std::size_t held) {
    std::size_t start = 0;
    while (held - start >= static_cast<std::size_t>(msgLengthSize)) {
        const std::int32_t len = ReadInt32BE(bytes + start);
        // A frame shorter than its header is still cut: the decoder reports it as a failed message.
        if (len < 0 || len > _maxFrameLength) {
            throw FramingError("bad frame length " + std::to_string(len) + " (allowed 0 to " +
                               std::to_string(_maxFrameLength) + ")");
        }
        if (static_cast<std::size_t>(len) + msgLengthSize > held - start) break;
        ByteChunk frame = _pool.Get(len);
        std::memcpy(frame.data(), bytes + start + msgLengthSize, static_cast<std::size_t>(len));
        _recvMsg.push_back(std::move(frame));
        start += static_cast<std::size_t>(len) + msgLengthSize;
    }
    return start;
}

void TcpStreamCoDec::Decode(std::span<const std::uint8_t> piece) {
    if (piece.empty()) return;
    if (_curSplitPos == 0) {
        // Nothing held: the piece's whole frames are cut straight from it, and only its unfinished
        // tail is held, so a frame body is copied once, into its chunk.
        const std::size_t cut = CutFrames(piece.data(), piece.size());
        piece = piece.subspan(cut);
        if (piece.empty()) return;
    }
    // Held bytes never exceed one largest frame plus one piece, so this stays well inside int64.
    const std::int64_t need = std::int64_t{_curSplitPos} + static_cast<std::int64_t>(piece.size());
    if (need > _splitBuffLen) {
        std::int64_t size = std::max<std::int64_t>(need, std::int64_t{_splitBuffLen} * 2);
        size = (size + 1023) / 1024 * 1024;
        if (size > std::numeric_limits<std::int32_t>::max()) throw FramingError("received data too large");
        auto grown = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
        std::memcpy(grown.get(), _splitBuff.get(), static_cast<std::size_t>(_curSplitPos));
        _splitBuff = std::move(grown);
        _splitBuffLen = static_cast<std::int32_t>(size);
    }
    std::memcpy(_splitBuff.get() + _curSplitPos, piece.data(), piece.size());
    _curSplitPos = static_cast<std::int32_t>(need);

    const auto start = static_cast<std::int32_t>(CutFrames(_splitBuff.get(), static_cast<std::size_t>(_curSplitPos)));
    // One move of the tail per piece rather than one per frame.
    if (start > 0) {
        MemMove(_splitBuff.get(), start, 0, _curSplitPos - start);
        _curSplitPos -= start;
    }
}

ByteChunk TcpStreamCoDec::GetReceivedObject() {
    if (_recvMsg.empty()) return {};
    return _recvMsg.take_front();
}

}  // namespace net
