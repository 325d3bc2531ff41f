// GraphicsBuffer: a constant buffer of count elements of stride bytes that the CPU writes in place and
// hands to the graphics device, and that materials bind under a name with a byte offset and size.
//
//   auto rows = buffer.BeginWrite<Vector4>(0, n);  // a view of the buffer's own memory (workers may fill it)
//   ...
//   buffer.EndWrite(n);                            // the n elements written go to the device
//
// Both sides are zero-filled when the buffer is made and never reallocated; the device side is what a
// replayed draw reads.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace engine {

class GraphicsBuffer {
  public:
    // Throws std::invalid_argument for a count or stride below 1 or a size beyond 2^31 bytes.
    GraphicsBuffer(int count, int stride);
    GraphicsBuffer(const GraphicsBuffer&) = delete;
    GraphicsBuffer& operator=(const GraphicsBuffer&) = delete;

    int count() const { return count_; }
    int stride() const { return stride_; }
    int sizeInBytes() const { return count_ * stride_; }
    int instanceId() const { return instanceId_; }

    // Opens a write of count elements from element start, seen as values of T (sizeof(T) == stride).
    // Throws std::logic_error while a write is open, std::out_of_range for a range outside the buffer.
    template <class T>
    std::span<T> BeginWrite(int start, int count) {
        if (sizeof(T) != static_cast<std::size_t>(stride_))
            throw std::invalid_argument("a buffer write's element size differs from the buffer's stride");
        Open(start, count);
        return {reinterpret_cast<T*>(cpu_.data() + static_cast<std::size_t>(start) * stride_),
                static_cast<std::size_t>(count)};
    }
    // Hands the first count elements of the open write to the device and closes it. Throws
    // std::logic_error without an open write, std::out_of_range for more than it opened.
    void EndWrite(int count);
    bool writeOpen() const { return writeStart_ >= 0; }

    // What the device holds.
    std::span<const std::uint8_t> deviceBytes() const { return device_; }
    // How many writes reached the device.
    int uploads() const { return uploads_; }

    // Lets the memory go; the buffer reads as empty afterwards.
    void Release();
    bool released() const { return released_; }

  private:
    void Open(int start, int count);

    int count_;
    int stride_;
    int instanceId_;
    std::vector<std::uint8_t> cpu_;
    std::vector<std::uint8_t> device_;
    int writeStart_ = -1;
    int writeCount_ = 0;
    int uploads_ = 0;
    bool released_ = false;
};

}  // namespace engine
