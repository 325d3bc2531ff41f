/*
 * Builds outgoing frames and loads the limits on what a peer may send. EncodeFrame checks the
 * session id and the total size before it asks the pool for memory, so a refused message costs no
 * chunk, then fills one chunk of the exact size at fixed offsets.
 */
#include "net/wire_format.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/settings.h"

namespace net {

NetLimits NetLimits::FromSettings() {
    NetLimits limits;
    // Clamping happens in 64 bits and the cast comes after it, so narrowing cannot change the
    // value. The lower bound is the L of a frame with no session id and no body.
    limits.maxFrameLength = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        core::Settings::Int(kMaxFrameLengthKey, limits.maxFrameLength), kFrameHeaderSize, kLargestLength));
    limits.maxInflatedLength = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        core::Settings::Int(kMaxInflatedLengthKey, limits.maxInflatedLength), 0, kLargestLength));
    limits.recvBufferSize = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        core::Settings::Int(kRecvBufferSizeKey, limits.recvBufferSize), 1, kLargestRecvBufferSize));
    return limits;
}

ByteChunk EncodeFrame(const FrameHeader& h, std::string_view sessionID, std::span<const std::uint8_t> data,
                      BytesAllocator& pool) {
    if (sessionID.size() > static_cast<std::size_t>(kMaxSessionIdBytes))
        throw std::invalid_argument("session id longer than 255 bytes");
    // Summed in 64 bits so a huge body cannot wrap. With a 5-byte session id and a 10-byte body
    // the total is 4 + 34 + 5 + 10 = 53, and the length field holds 49.
    const std::uint64_t total =
        std::uint64_t{kFrameLengthSize} + kFrameHeaderSize + sessionID.size() + data.size();
    if (total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::invalid_argument("frame too large");
    ByteChunk chunk = pool.Get(static_cast<std::int32_t>(total));
    std::uint8_t* p = chunk.data();
    WriteInt32BE(p, static_cast<std::int32_t>(total - kFrameLengthSize));
    WriteInt32BE(p + 4, h.userID);
    WriteInt32BE(p + 8, h.msgID);
    WriteInt32BE(p + 12, h.roomID);
    WriteInt32BE(p + 16, h.requestID);
    WriteInt32BE(p + 20, h.sequence);
    p[24] = h.flag;
    WriteInt32BE(p + 25, h.apkVersion);
    WriteInt32BE(p + 29, h.resVersion);
    WriteInt32BE(p + 33, h.dataVersion);
    p[37] = static_cast<std::uint8_t>(sessionID.size());
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (!sessionID.empty()) std::memcpy(p + 38, sessionID.data(), sessionID.size());
    if (!data.empty()) std::memcpy(p + 38 + sessionID.size(), data.data(), data.size());
    return chunk;
}

}  // namespace net
