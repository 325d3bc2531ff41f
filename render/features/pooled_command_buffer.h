// PooledCommandBuffer: a command buffer taken from the pipeline's pool for one pass's Execute and given
// back when the scope ends, also when recording fails half way.
#pragma once

#include <string>

#include "engine/graphics/command_buffer.h"

namespace render {

class PooledCommandBuffer {
  public:
    explicit PooledCommandBuffer(std::string name)
        : buffer_(engine::CommandBufferPool::Get(std::move(name))) {}
    ~PooledCommandBuffer() { engine::CommandBufferPool::Release(buffer_); }
    PooledCommandBuffer(const PooledCommandBuffer&) = delete;
    PooledCommandBuffer& operator=(const PooledCommandBuffer&) = delete;

    engine::CommandBuffer* operator->() const { return buffer_; }
    engine::CommandBuffer& operator*() const { return *buffer_; }

  private:
    engine::CommandBuffer* buffer_;
};

}  // namespace render
