// BoolArray: a fixed-length array of bools that the scripts read as an array (arr.Length, arr[i] for
// 0 <= i < Length), shared between the host and the scripts.
#pragma once

#include <cstddef>
#include <vector>

namespace render {

struct BoolArray {
    explicit BoolArray(std::size_t length) : values(length, 0) {}
    std::size_t Length() const { return values.size(); }
    bool Get(std::size_t i) const { return values[i] != 0; }
    // Bytes rather than std::vector<bool>, so the elements can be copied as a block.
    std::vector<unsigned char> values;
};

}  // namespace render
