#include "engine/graphics/graphics_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>

namespace engine {
namespace {
std::atomic<int> nextId{1};
}

GraphicsBuffer::GraphicsBuffer(int count, int stride)
    : count_(count), stride_(stride), instanceId_(nextId++) {
    if (count < 1 || stride < 1 ||
        static_cast<std::int64_t>(count) * stride > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument("a graphics buffer of " + std::to_string(count) + " elements of " +
                                    std::to_string(stride) + " bytes");
    cpu_.assign(static_cast<std::size_t>(count) * stride, 0);
    device_.assign(cpu_.size(), 0);
}

void GraphicsBuffer::Open(int start, int count) {
    if (released_) throw std::logic_error("write to a released graphics buffer");
    if (writeOpen()) throw std::logic_error("a write of this graphics buffer is open already");
    if (start < 0 || count < 0 || start > count_ - count)
        throw std::out_of_range("a write of " + std::to_string(count) + " elements from " +
                                std::to_string(start) + " into a buffer of " + std::to_string(count_));
    writeStart_ = start;
    writeCount_ = count;
}

void GraphicsBuffer::EndWrite(int count) {
    if (!writeOpen()) throw std::logic_error("no write of this graphics buffer is open");
    if (count < 0 || count > writeCount_)
        throw std::out_of_range("a write that opened " + std::to_string(writeCount_) +
                                " elements ends with " + std::to_string(count));
    const std::size_t from = static_cast<std::size_t>(writeStart_) * stride_;
    std::memcpy(device_.data() + from, cpu_.data() + from, static_cast<std::size_t>(count) * stride_);
    writeStart_ = -1;
    writeCount_ = 0;
    ++uploads_;
}

void GraphicsBuffer::Release() {
    released_ = true;
    writeStart_ = -1;
    cpu_ = {};
    device_ = {};
}

}  // namespace engine
