/*
 * Hands out slices of shared byte arrays and joins them up again when they come back. A free slot
 * sits in its array's list and in the length index at once, and the Locked helpers change both
 * together, so their callers must hold sMutex. Get carves from the front of the best-fitting slot;
 * Return merges the slice with the free ranges that touch it. A pooled chunk's Dispose goes
 * through Return, while Return passes an untracked chunk to Dispose.
 */
#include "net/bytes_allocator.h"

#include <stdexcept>

namespace net {

ByteChunk& ByteChunk::operator=(ByteChunk&& other) noexcept {
    if (this != &other) {
        // The slice already held goes back first, as the copies below overwrite the only record of
        // it. The move constructor also comes through here, with an empty handle.
        Dispose();
        _pool = other._pool;
        _array = other._array;
        _base = other._base;
        _offset = other._offset;
        _length = other._length;
        _skip = other._skip;
        _view = other._view;
        other._pool = nullptr;
        other._array = nullptr;
        other._base = nullptr;
        other._offset = other._length = other._skip = 0;
        other._view = -1;
    }
    return *this;
}

void ByteChunk::Narrow(std::int32_t skip, std::int32_t length) {
    // The sum is taken in 64 bits so it cannot wrap. The limit is the current view, so a narrowed
    // chunk cannot widen again.
    if (skip < 0 || length < 0 || std::int64_t{skip} + length > this->length())
        throw std::out_of_range("ByteChunk::Narrow outside the chunk");
    // Skips add up while _offset and _length stay as handed out. A slice at 100 of 50 bytes,
    // narrowed by (10, 30) and then (5, 20), shows 20 bytes from 115 but still gives back 100 to
    // 150.
    _skip += skip;
    _view = length;
}

int ByteChunk::CompareTo(const ByteChunk* other) const {
    if (other == nullptr || !*other) return 1;
    return length() < other->length() ? -1 : (length() > other->length() ? 1 : 0);
}

void ByteChunk::Dispose() {
    if (_base == nullptr) return;
    if (_array == nullptr) {
        // Zero length marks the static byte from Get(0), which must not be deleted. The test uses
        // _length, not the view, so an array narrowed to nothing is still freed.
        if (_length > 0) delete[] _base;  // an untracked array belongs to its chunk alone
        _base = nullptr;
        _offset = _length = _skip = 0;
        _view = -1;
        return;
    }
    _pool->Return(*this);
}

BytesAllocator& BytesAllocator::Shared() {
    // Never destroyed: chunks may still be disposed by other statics' destructors at exit.
    static BytesAllocator* pool = new BytesAllocator();
    return *pool;
}

// Chunks keep a plain pointer to their pool, so a pool must outlive the pooled chunks it handed
// out.
BytesAllocator::~BytesAllocator() = default;

void BytesAllocator::AddFreeLocked(detail::PoolArray* array, std::int32_t offset, std::int32_t length) {
    if (spareSlots_.empty()) spareSlots_.emplace_back();
    auto it = spareSlots_.begin();
    array->free.splice(array->free.end(), spareSlots_, it);
    it->offset = offset;
    it->length = length;
    it->array = array;
    // Splicing keeps iterators valid, so self still names this node after it changes lists.
    it->self = it;
    // The index takes lengths from 1 to MAX_ALLOCATE_LEN; even a fully merged array is no longer
    // than that.
    sAvailableNodeTree.Add(&*it, length);
}

void BytesAllocator::RemoveFreeLocked(detail::PoolArray* array, FreeList::iterator it) {
    sAvailableNodeTree.Remove(&*it);
    spareSlots_.splice(spareSlots_.end(), array->free, it);
}

// Gives a free chunk a new place and size, moved to the end of its array's list and indexed anew, reusing
// its list node so that steady traffic allocates nothing here.
void BytesAllocator::MoveFreeLocked(detail::PoolArray* array, FreeList::iterator it, std::int32_t offset,
                                    std::int32_t length) {
    sAvailableNodeTree.Remove(&*it);
    it->offset = offset;
    it->length = length;
    array->free.splice(array->free.end(), array->free, it);
    sAvailableNodeTree.Add(&*it, length);
}

ByteChunk BytesAllocator::Get(std::int32_t len) {
    if (len < 0) throw std::invalid_argument("negative chunk length");
    // An empty chunk takes nothing: a zero-length slice left free inside an array would lie within
    // the bytes of whichever chunk is carved there next.
    static std::uint8_t emptyBytes[1];
    if (len == 0) return ByteChunk(this, nullptr, emptyBytes, 0, 0);
    std::lock_guard lock(sMutex);
    if (auto* fit = static_cast<detail::FreeSlot*>(sAvailableNodeTree.BestFit(len))) {
        detail::PoolArray* array = fit->array;
        const FreeList::iterator slot = fit->self;
        const std::int32_t offset = slot->offset;
        // A request for 300 bytes from a free slot at 200 of 824 bytes takes 200 to 500 and leaves
        // a slot at 500 of 524.
        const std::int32_t rest = slot->length - len;
        if (rest > 0)
            MoveFreeLocked(array, slot, offset + len, rest);  // the rest stays free
        else
            RemoveFreeLocked(array, slot);
        return ByteChunk(this, array, array->bytes.get(), offset, len);
    }
    if (len <= MAX_ALLOCATE_LEN) {
        // Rounds up to a multiple of 1024: 1500 gives an array of 2048 with 548 bytes free from
        // 1500 on, while 10240 fills its array and adds no slot.
        const std::int32_t size = (len + AllocateMultiplier - 1) / AllocateMultiplier * AllocateMultiplier;
        auto array = std::make_unique<detail::PoolArray>();
        array->bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size));
        array->size = size;
        detail::PoolArray* raw = array.get();
        sAllocated.push_back(std::move(array));
        if (size > len) AddFreeLocked(raw, len, size - len);
        return ByteChunk(this, raw, raw->bytes.get(), 0, len);
    }
    return ByteChunk(this, nullptr, new std::uint8_t[static_cast<std::size_t>(len)], 0, len);
}

void BytesAllocator::Return(ByteChunk& chunk) {
    if (!chunk) return;
    if (chunk._array == nullptr) {
        chunk.Dispose();
        return;
    }
    {
        std::lock_guard lock(sMutex);
        detail::PoolArray* array = chunk._array;
        // The slice as handed out, not the narrowed view, or the skipped bytes would never become
        // free again.
        std::int32_t offset = chunk._offset;
        std::int32_t length = chunk._length;
        auto prev = array->free.end();
        auto next = array->free.end();
        // Merging on every return keeps free ranges from touching each other, so at most one slot
        // ends where this slice starts and at most one starts where it ends.
        for (auto it = array->free.begin(); it != array->free.end(); ++it) {
            if (it->offset == offset + length) next = it;
            if (it->offset + it->length == offset) prev = it;
            if (prev != array->free.end() && next != array->free.end()) break;
        }
        // The merged chunk takes over a neighbour's nodes; the other neighbour is dropped.
        auto keep = array->free.end();
        // Returning 100 to 300 between free ranges 0 to 100 and 300 to 400 gives offset 0 and
        // length 400: the slot before is kept and the one after goes to the spares.
        if (prev != array->free.end()) {
            offset = prev->offset;
            length += prev->length;
            keep = prev;
        }
        if (next != array->free.end()) {
            length += next->length;
            if (keep == array->free.end())
                keep = next;
            else
                RemoveFreeLocked(array, next);
        }
        if (keep != array->free.end())
            MoveFreeLocked(array, keep, offset, length);
        else
            AddFreeLocked(array, offset, length);
    }
    chunk._pool = nullptr;
    chunk._array = nullptr;
    chunk._base = nullptr;
    chunk._offset = chunk._length = chunk._skip = 0;
    chunk._view = -1;
}

// Only a snapshot: once the lock is released, another thread may take the slot.
std::optional<BytesAllocator::FreeChunk> BytesAllocator::FindBestFitChunk(std::int32_t len) const {
    std::lock_guard lock(sMutex);
    const auto* fit = static_cast<const detail::FreeSlot*>(sAvailableNodeTree.BestFit(len));
    if (!fit) return std::nullopt;
    return FreeChunk{fit->array->bytes.get(), fit->offset, fit->length};
}

std::vector<BytesAllocator::FreeChunk> BytesAllocator::FreeChunks() const {
    std::lock_guard lock(sMutex);
    std::vector<FreeChunk> out;
    for (const auto& array : sAllocated)
        for (const auto& slot : array->free) out.push_back({array->bytes.get(), slot.offset, slot.length});
    return out;
}

std::size_t BytesAllocator::ArrayCount() const {
    std::lock_guard lock(sMutex);
    return sAllocated.size();
}

std::size_t BytesAllocator::IndexSize() const {
    std::lock_guard lock(sMutex);
    // Equals the number of entries in FreeChunks, as list and index change under one lock.
    return sAvailableNodeTree.size();
}

std::int64_t BytesAllocator::PooledBytes() const {
    std::lock_guard lock(sMutex);
    std::int64_t total = 0;
    for (const auto& array : sAllocated) total += array->size;
    return total;
}

}  // namespace net
