// Helpers for the networking tests: frames, gzip bodies, pool accounting.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/bytes_allocator.h"
#include "net/wire_format.h"

namespace net::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes Gzip(const Bytes& in) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    Bytes out(deflateBound(&zs, in.size()) + 32);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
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
