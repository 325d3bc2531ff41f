// The byte-chunk pool: slices of shared byte arrays that carry received pieces, cut frames, message
// bodies and outgoing frames between threads and stages without allocating an array per message.
//
// Requests of up to MAX_ALLOCATE_LEN bytes are carved by best fit out of arrays whose sizes are
// multiples of AllocateMultiplier; a returned slice merges with its free neighbours in the same
// array. Pooled arrays are never released. Larger requests get an array of their own, which goes
// with its chunk.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "net/free_length_index.h"

namespace net {

class BytesAllocator;

namespace detail {
struct PoolArray;
struct FreeSlot;
}  // namespace detail

// A slice of a byte array, handed out by a BytesAllocator. Move-only: the holder owns it and it goes
// back to its pool exactly once, on Dispose or when the handle is destroyed. An empty handle is "none".
class ByteChunk {
  public:
    ByteChunk() = default;
    ByteChunk(ByteChunk&& other) noexcept { *this = std::move(other); }
    ByteChunk& operator=(ByteChunk&& other) noexcept;
    ByteChunk(const ByteChunk&) = delete;
    ByteChunk& operator=(const ByteChunk&) = delete;
    ~ByteChunk() { Dispose(); }

    explicit operator bool() const { return _base != nullptr; }
    std::uint8_t* data() const { return _base ? _base + _offset + _skip : nullptr; }
    std::int32_t offset() const { return _offset + _skip; }
    std::int32_t length() const { return _view < 0 ? _length : _view; }
    std::int32_t end() const { return offset() + length(); }
    std::span<std::uint8_t> span() const { return {data(), static_cast<std::size_t>(length())}; }
    // Narrows the chunk to length bytes from skip bytes past its start (a part of what it shows
    // now), so a part of a chunk can be handed on without copying it. The whole slice still goes
    // back to the pool. Throws std::out_of_range for a part outside the chunk.
    void Narrow(std::int32_t skip, std::int32_t length);
    // Identity of the backing array; chunks of one pooled array share it.
    const void* array() const { return _base; }

    // Orders chunks by length; a missing chunk orders before every chunk.
    int CompareTo(const ByteChunk* other) const;

    // Gives the chunk back to its pool; afterwards the handle is empty.
    void Dispose();

  private:
    friend class BytesAllocator;
    using PoolArray = detail::PoolArray;
    ByteChunk(BytesAllocator* pool, PoolArray* array, std::uint8_t* base, std::int32_t offset,
              std::int32_t length)
        : _pool(pool), _array(array), _base(base), _offset(offset), _length(length) {}

    BytesAllocator* _pool = nullptr;
    PoolArray* _array = nullptr;  // null for an untracked array, which this chunk owns
    std::uint8_t* _base = nullptr;
    std::int32_t _offset = 0;  // the slice the pool handed out
    std::int32_t _length = 0;
    std::int32_t _skip = 0;   // what the chunk shows: from _skip past the slice's start,
    std::int32_t _view = -1;  // _view bytes long (-1: to the slice's end)
};

class BytesAllocator {
  public:
    static constexpr std::int32_t AllocateMultiplier = 1024;
    static constexpr std::int32_t MAX_ALLOCATE_LEN = 10240;

    // The process-wide pool that the networking code uses.
    static BytesAllocator& Shared();

    BytesAllocator() = default;
    BytesAllocator(const BytesAllocator&) = delete;
    BytesAllocator& operator=(const BytesAllocator&) = delete;
    ~BytesAllocator();

    // A chunk of exactly len bytes (contents not cleared). Throws std::invalid_argument for len < 0.
    ByteChunk Get(std::int32_t len);
    // Takes a chunk back; ByteChunk::Dispose calls it.
    void Return(ByteChunk& chunk);

    // What the pool holds, for inspection.
    struct FreeChunk {
        const void* array;
        std::int32_t offset;
        std::int32_t length;
        bool operator==(const FreeChunk&) const = default;
    };
    // The best-fit free chunk for len, without taking it.
    std::optional<FreeChunk> FindBestFitChunk(std::int32_t len) const;
    // Every free chunk, array by array in creation order, each array's in list order.
    std::vector<FreeChunk> FreeChunks() const;
    std::size_t ArrayCount() const;
    std::size_t IndexSize() const;
    // Total bytes of the pooled arrays.
    std::int64_t PooledBytes() const;

  private:
    using FreeList = std::list<detail::FreeSlot>;

    void AddFreeLocked(detail::PoolArray* array, std::int32_t offset, std::int32_t length);
    void RemoveFreeLocked(detail::PoolArray* array, FreeList::iterator it);
    void MoveFreeLocked(detail::PoolArray* array, FreeList::iterator it, std::int32_t offset,
                        std::int32_t length);

    mutable std::mutex sMutex;
    // Free chunks by length; several of one length are all kept, the oldest found first.
    detail::FreeLengthIndex sAvailableNodeTree{MAX_ALLOCATE_LEN};
    std::vector<std::unique_ptr<detail::PoolArray>> sAllocated;
    FreeList spareSlots_;  // list nodes of merged-away or taken chunks, used again before allocating
};

namespace detail {
struct FreeSlot : IndexLink {
    std::int32_t offset;
    std::int32_t length;
    PoolArray* array;
    std::list<FreeSlot>::iterator self;  // this slot's place in whichever list holds it
};
struct PoolArray {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::int32_t size = 0;
    std::list<FreeSlot> free;  // in the order the free chunks were appended
};
}  // namespace detail

}  // namespace net
