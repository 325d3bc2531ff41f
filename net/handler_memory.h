// Memory for the operations that the main thread posts to the I/O thread. The I/O thread frees an
// operation before running it; the block is kept here and handed to the next post of the same size,
// so a steady flow of sends and receives allocates nothing. Safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <new>

namespace net {

class HandlerMemory {
  public:
    HandlerMemory() = default;
    HandlerMemory(const HandlerMemory&) = delete;
    HandlerMemory& operator=(const HandlerMemory&) = delete;
    ~HandlerMemory() {
        for (auto& b : spare_)
            if (b.block) ::operator delete(b.block, std::align_val_t{b.align});
    }

    void* Allocate(std::size_t size, std::size_t align) {
        {
            std::lock_guard lock(mutex_);
            for (auto& b : spare_) {
                if (b.block && b.size == size && b.align == align) {
                    void* block = b.block;
                    b.block = nullptr;
                    return block;
                }
            }
        }
        return ::operator new(size, std::align_val_t{align});
    }

    void Deallocate(void* block, std::size_t size, std::size_t align) {
        {
            std::lock_guard lock(mutex_);
            for (auto& b : spare_) {
                if (!b.block) {
                    b = {block, size, align};
                    return;
                }
            }
        }
        ::operator delete(block, std::align_val_t{align});
    }

  private:
    struct Block {
        void* block = nullptr;
        std::size_t size = 0;
        std::size_t align = 0;
    };
    std::mutex mutex_;
    std::array<Block, 8> spare_{};
};

// The allocator that hands a posted operation its memory from a HandlerMemory.
template <class T>
struct HandlerAllocator {
    using value_type = T;
    HandlerMemory* memory;

    explicit HandlerAllocator(HandlerMemory* m) : memory(m) {}
    template <class U>
    HandlerAllocator(const HandlerAllocator<U>& other) : memory(other.memory) {}

    T* allocate(std::size_t n) { return static_cast<T*>(memory->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) { memory->Deallocate(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const HandlerAllocator<U>& other) const {
        return memory == other.memory;
    }
};

}  // namespace net
