// Wire-format primitives of the pb module: varints, fixed-width values and a growable byte string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace binding::pb {

enum WireType : int { kVarint = 0, k64Bit = 1, kBytes = 2, kGStart = 3, kGEnd = 4, k32Bit = 5 };

// "varint", "64bit", ... or "<unknown>".
const char* WireName(int wire);

inline uint32_t ZigZag32(int32_t v) {
    return (uint32_t(v) << 1) ^ uint32_t(v >> 31);
}
inline uint64_t ZigZag64(int64_t v) {
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}
inline int32_t UnZigZag32(uint32_t v) {
    return int32_t((v >> 1) ^ (~(v & 1) + 1));
}
inline int64_t UnZigZag64(uint64_t v) {
    return int64_t((v >> 1) ^ (~(v & 1) + 1));
}

inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline uint64_t DoubleBits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}
inline float BitsFloat(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline double BitsDouble(uint64_t u) {
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

inline int VarintSize(uint64_t v) {
    int n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// Readers return the position after the value, or nullptr when the value does not fit in [p, end).
inline const char* ReadVarint(const char* p, const char* end, uint64_t* out) {
    if (p < end && !(static_cast<uint8_t>(*p) & 0x80)) {
        *out = static_cast<uint8_t>(*p);
        return p + 1;
    }
    uint64_t v = 0;
    for (int shift = 0; shift < 70 && p < end; shift += 7) {
        uint8_t b = static_cast<uint8_t>(*p++);
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) {
            *out = v;
            return p;
        }
    }
    return nullptr;
}

inline const char* ReadFixed32(const char* p, const char* end, uint32_t* out) {
    if (end - p < 4) return nullptr;
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    *out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return p + 4;
}

inline const char* ReadFixed64(const char* p, const char* end, uint64_t* out) {
    if (end - p < 8) return nullptr;
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
    *out = v;
    return p + 8;
}

// Skips one value of the given wire type (groups up to `depth` levels); nullptr when malformed.
const char* SkipValue(const char* p, const char* end, int wire, uint32_t number, int depth = 0);

// A growable byte string with explicit ownership, so that it can live inside Lua userdata.
struct Bytes {
    char* data = nullptr;
    size_t size = 0;
    size_t cap = 0;

    void Free() {
        std::free(data);
        data = nullptr;
        size = cap = 0;
    }
    void Reserve(size_t extra) {
        if (cap - size < extra) Grow(extra);
    }
    void Grow(size_t extra);  // throws std::bad_alloc
    void Append(const void* p, size_t n) {
        Reserve(n);
        if (n) std::memcpy(data + size, p, n);
        size += n;
    }
    void AppendByte(uint8_t b) {
        Reserve(1);
        data[size++] = static_cast<char>(b);
    }
    void AppendVarint(uint64_t v) {
        Reserve(10);
        char* p = data + size;
        while (v >= 0x80) {
            *p++ = static_cast<char>(v | 0x80);
            v >>= 7;
        }
        *p++ = static_cast<char>(v);
        size = static_cast<size_t>(p - data);
    }
    void AppendFixed32(uint32_t v) {
        Reserve(4);
        for (int i = 0; i < 4; ++i) data[size++] = static_cast<char>(v >> (8 * i));
    }
    void AppendFixed64(uint64_t v) {
        Reserve(8);
        for (int i = 0; i < 8; ++i) data[size++] = static_cast<char>(v >> (8 * i));
    }
    // Unchecked writers for after a Reserve; they return the position after what they wrote.
    static char* PutVarint(char* p, uint64_t v) {
        while (v >= 0x80) {
            *p++ = static_cast<char>(v | 0x80);
            v >>= 7;
        }
        *p++ = static_cast<char>(v);
        return p;
    }
    static char* PutFixed(char* p, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) *p++ = static_cast<char>(v >> (8 * i));
        return p;
    }
    // A tag and a scalar's wire bits (a varint, or 8 or 4 little-endian bytes) in one reservation.
    void AppendTagged(uint32_t tag, int wire, uint64_t bits) {
        Reserve(20);
        char* p = PutVarint(data + size, tag);
        if (wire == kVarint)
            p = PutVarint(p, bits);
        else
            p = PutFixed(p, bits, wire == k64Bit ? 8 : 4);
        size = static_cast<size_t>(p - data);
    }
    // A tag and a length-delimited value.
    void AppendTaggedBytes(uint32_t tag, const char* s, size_t n) {
        Reserve(n + 15);
        char* p = PutVarint(PutVarint(data + size, tag), n);
        if (n) std::memcpy(p, s, n);
        size = static_cast<size_t>(p + n - data);
    }
    // A scalar's wire bits: a varint, or 8 or 4 little-endian bytes.
    void AppendWire(int wire, uint64_t bits) {
        if (wire == kVarint)
            AppendVarint(bits);
        else if (wire == k64Bit)
            AppendFixed64(bits);
        else
            AppendFixed32(static_cast<uint32_t>(bits));
    }
    // Length prefix: reserve one byte, write the body, then patch (moving the body when the length
    // needs more than one byte).
    size_t BeginLength() {
        AppendByte(0);
        return size;
    }
    void EndLength(size_t bodyStart) {
        // A Lua hook may have emptied the buffer being written.
        if (bodyStart > size) throw std::runtime_error("buffer changed while encoding");
        size_t len = size - bodyStart;
        if (len < 0x80) {
            data[bodyStart - 1] = static_cast<char>(len);
            return;
        }
        size_t extra = static_cast<size_t>(VarintSize(len)) - 1;
        Reserve(extra);
        std::memmove(data + bodyStart + extra, data + bodyStart, len);
        size += extra;
        char* p = data + bodyStart - 1;
        while (len >= 0x80) {
            *p++ = static_cast<char>(len | 0x80);
            len >>= 7;
        }
        *p = static_cast<char>(len);
    }
    // Inserts a varint at byte offset `at` (at <= size).
    void InsertVarint(size_t at, uint64_t v);
};

}  // namespace binding::pb
