// FrameTempArrays: the frame-temporary arrays of the cell batch. An array taken is zero-filled over
// the length asked for and given back when the batch is done; what is given back serves the next
// batch, so a frame's batches reuse a few blocks instead of allocating (and faulting in) large ones
// every frame. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/native_array.h"

namespace render {

template <class T>
class FrameTempArrays {
  public:
    // Blocks kept for reuse.
    static constexpr std::size_t kKept = 4;

    // An array of at least length elements, the first length of them zero.
    static engine::NativeArray<T> Take(int length) {
        auto& free = Free();
        for (auto it = free.begin(); it != free.end(); ++it) {
            if (it->Length() >= length) {
                engine::NativeArray<T> array = std::move(*it);
                free.erase(it);
                std::fill_n(array.data(), length, T{});
                return array;
            }
        }
        return engine::NativeArray<T>(length);
    }

    // Gives an array back; the array handle is let go either way.
    static void Return(engine::NativeArray<T>& array) {
        auto& free = Free();
        if (array.IsCreated() && array.Length() > 0) {
            if (free.size() == kKept) free.erase(free.begin());
            free.push_back(array);
        }
        array.Dispose();
    }

  private:
    static std::vector<engine::NativeArray<T>>& Free() {
        static std::vector<engine::NativeArray<T>> free;
        return free;
    }
};

}  // namespace render
