// Out-of-line parts of the wire primitives.
#include "binding/pb/wire.h"

#include <algorithm>

namespace binding::pb {

namespace {
// SkipValue recurses once per group level, so this bounds the stack that nested input can use:
// depths 0 to 99 are entered, and a 101st open group is refused.
constexpr int kMaxGroupDepth = 100;
}

const char* WireName(int wire) {
    switch (wire) {
        case kVarint:
            return "varint";
        case k64Bit:
            return "64bit";
        case kBytes:
            return "bytes";
        case kGStart:
            return "gstart";
        case kGEnd:
            return "gend";
        case k32Bit:
            return "32bit";
        default:
            return "<unknown>";
    }
}

const char* SkipValue(const char* p, const char* end, int wire, uint32_t number, int depth) {
    uint64_t v;
    switch (wire) {
        case kVarint:
            return ReadVarint(p, end, &v);
        case k64Bit:
            return end - p < 8 ? nullptr : p + 8;
        case k32Bit:
            return end - p < 4 ? nullptr : p + 4;
        case kBytes: {
            const char* q = ReadVarint(p, end, &v);
            // Measuring v against the bytes left, before adding it to q, keeps a huge length from
            // overflowing the pointer.
            if (!q || v > static_cast<uint64_t>(end - q)) return nullptr;
            return q + v;
        }
        case kGStart: {
            if (depth >= kMaxGroupDepth) return nullptr;
            while (p < end) {
                const char* q = ReadVarint(p, end, &v);
                if (!q || v > UINT32_MAX) return nullptr;
                uint32_t tag = static_cast<uint32_t>(v);
                // The end tag must repeat the number of the group it closes: 0x0C is field 1 with
                // type 4, so it ends group 1 but makes group 2 malformed.
                if ((tag & 7) == kGEnd) return (tag >> 3) == number ? q : nullptr;
                p = SkipValue(q, end, tag & 7, tag >> 3, depth + 1);
                if (!p) return nullptr;
            }
            return nullptr;
        }
        default:
            return nullptr;
    }
}

void Bytes::Grow(size_t extra) {
    size_t want = size + extra;
    if (want < size) throw std::bad_alloc();
    size_t n = std::max<size_t>(cap ? cap : 64, 64);
    while (n < want) n *= 2;
    void* p = std::realloc(data, n);
    // realloc leaves the old block alone when it fails, so data still owns it when the exception
    // leaves.
    if (!p) throw std::bad_alloc();
    data = static_cast<char*>(p);
    cap = n;
}

void Bytes::InsertVarint(size_t at, uint64_t v) {
    char tmp[10];
    int n = 0;
    while (v >= 0x80) {
        // The cast keeps the low byte, seven bits plus the continue flag: 300 becomes AC 02.
        tmp[n++] = static_cast<char>(v | 0x80);
        v >>= 7;
    }
    tmp[n++] = static_cast<char>(v);
    Reserve(static_cast<size_t>(n));
    // The tail moves after Reserve, which may have changed data, and by memmove because the two
    // ranges can overlap.
    std::memmove(data + at + n, data + at, size - at);
    std::memcpy(data + at, tmp, static_cast<size_t>(n));
    size += static_cast<size_t>(n);
}

}  // namespace binding::pb
