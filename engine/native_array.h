// NativeArray: a fixed-length array of plain values that job workers may read and write.
//
// Copies are handles to the same elements (a job takes copies of the arrays it works on); the elements
// live until the last handle lets go of them. The main thread must not touch an array that a job still
// works on: complete the job's handle first.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

template <class T>
class NativeArray {
    static_assert(std::is_trivially_copyable_v<T>, "native arrays hold plain values");

  public:
    NativeArray() = default;
    // length zero-filled elements.
    explicit NativeArray(int length) {
        if (length < 0)
            throw std::invalid_argument("a native array's length is negative: " + std::to_string(length));
        data_ = std::shared_ptr<T[]>(new T[static_cast<std::size_t>(length)]());
        length_ = length;
    }

    bool IsCreated() const { return data_ != nullptr; }
    int Length() const { return length_; }

    // Checked: an index out of range throws std::out_of_range.
    T& operator[](int index) const {
        if (index < 0 || index >= length_)
            throw std::out_of_range("index " + std::to_string(index) + " of a native array of " +
                                    std::to_string(length_));
        return data_[static_cast<std::size_t>(index)];
    }
    T* data() const { return data_.get(); }
    std::span<T> AsSpan() const { return {data_.get(), static_cast<std::size_t>(length_)}; }

    // Copies the first Length() values of source (which must hold at least that many).
    void CopyFrom(std::span<const T> source) const {
        if (source.size() < static_cast<std::size_t>(length_))
            throw std::out_of_range("source shorter than the array");
        std::copy_n(source.begin(), length_, data_.get());
    }

    // This handle lets go of the elements; other handles keep them.
    void Dispose() {
        data_.reset();
        length_ = 0;
    }

  private:
    std::shared_ptr<T[]> data_;
    int length_ = 0;
};

}  // namespace engine
