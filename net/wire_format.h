// The frame that client and game server exchange: a 4-byte length, a 34-byte header, the session id
// and the body, every integer a big-endian int32.
//
//   frame offset  size  field
//   0             4     L = 34 + n + body size (bytes after this field)
//   4             4     userID
//   8             4     msgID
//   12            4     roomID
//   16            4     requestID
//   20            4     sequence
//   24            1     flag (bit 0 in a server frame: the body is gzip data)
//   25            4     apkVersion
//   29            4     resVersion
//   33            4     dataVersion
//   37            1     n, bytes of the session id
//   38            n     sessionID, UTF-8, no terminator
//   38 + n        ...   body
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string_view>

#include "net/bytes_allocator.h"

namespace net {

constexpr std::int32_t kFrameLengthSize = 4;
constexpr std::int32_t kFrameHeaderSize = 34;
constexpr std::int32_t kMaxSessionIdBytes = 255;

// Limits on what a peer may send; both guard allocations driven by the wire.
struct NetLimits {
    std::int32_t maxFrameLength = 16 * 1024 * 1024;     // largest L accepted
    std::int32_t maxInflatedLength = 64 * 1024 * 1024;  // largest gunzipped body
    std::int32_t recvBufferSize = 64 * 1024;            // most bytes one receive takes from a socket

    // Setting keys of the build's settings file.
    static constexpr const char* kMaxFrameLengthKey = "maxFrameLength";
    static constexpr const char* kMaxInflatedLengthKey = "maxInflatedLength";
    static constexpr const char* kRecvBufferSizeKey = "recvBufferSize";
    // The ranges the settings are kept within: a length the format can carry, a receive buffer of at
    // most 16 MiB.
    static constexpr std::int64_t kLargestLength =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} - kFrameLengthSize;
    static constexpr std::int64_t kLargestRecvBufferSize = 16 * 1024 * 1024;
    // The limits the settings give, each kept within what the format can carry; the defaults above
    // for what they do not give.
    static NetLimits FromSettings();
};

// Raised for a length prefix outside [kFrameHeaderSize, maxFrameLength].
class FramingError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FrameHeader {
    std::int32_t userID = 0;
    std::int32_t msgID = 0;
    std::int32_t roomID = 0;
    std::int32_t requestID = 0;
    std::int32_t sequence = 0;
    std::uint8_t flag = 0;
    std::int32_t apkVersion = 0;
    std::int32_t resVersion = 0;
    std::int32_t dataVersion = 0;
};

inline void WriteInt32BE(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u >> 24);
    p[1] = static_cast<std::uint8_t>(u >> 16);
    p[2] = static_cast<std::uint8_t>(u >> 8);
    p[3] = static_cast<std::uint8_t>(u);
}

inline std::int32_t ReadInt32BE(const std::uint8_t* p) {
    return static_cast<std::int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                                     (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]});
}

// Encodes one whole frame into a pooled chunk. Throws std::invalid_argument when the session id is
// longer than kMaxSessionIdBytes or the frame would not fit its length field.
ByteChunk EncodeFrame(const FrameHeader& header, std::string_view sessionID,
                      std::span<const std::uint8_t> data, BytesAllocator& pool = BytesAllocator::Shared());

}  // namespace net
