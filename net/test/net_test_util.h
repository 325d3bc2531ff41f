// Helpers for the networking tests: frames, gzip bodies, pool accounting.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/bytes_allocator.h"
#include "net/gzip_compresser.h"
#include "net/wire_format.h"

namespace net::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes Gzip(const Bytes& in) {
    return GZipCompresser::Compress(in);
}

// A whole frame (length prefix included) as plain bytes.
inline Bytes Frame(const FrameHeader& h, std::string_view session, const Bytes& body) {
    BytesAllocator pool;
    ByteChunk c = EncodeFrame(h, session, body, pool);
    return Bytes(c.data(), c.data() + c.length());
}

// True when every byte of every pooled array is free again (nothing held or lost).
inline bool AllReturned(const BytesAllocator& pool) {
    std::int64_t free = 0;
    for (const auto& f : pool.FreeChunks()) free += f.length;
    return free == pool.PooledBytes();
}

}  // namespace net::testing
