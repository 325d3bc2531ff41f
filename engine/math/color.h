// Color: an RGBA colour of single-precision floats (0..1 for displayable values), and Color32, its
// four-byte form in texture pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/vector4.h"

namespace engine {

// Holds colours as floats for arithmetic and as bytes for pixels, with conversions between the
// two. The float operators work on all four channels, alpha included, and do not clamp, so sums
// and products may leave 0..1. Clamping happens only in the conversion to bytes. A
// default-constructed colour is transparent black, whereas one built from three channels is
// opaque.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    constexpr Vector4 ToVector4() const { return {r, g, b, a}; }
    friend constexpr Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
    friend constexpr Color operator*(Color x, Color y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend constexpr Color operator+(Color x, Color y) {
        return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
    }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend constexpr bool operator==(const Color32&, const Color32&) = default;

    // Channels clamped to 0..1 and rounded to the nearest of 256 steps.
    static Color32 FromColor(Color c) {
        // Clamping first keeps the result within a byte: 1.5 gives 255 and -0.2 gives 0. A value
        // of 0.5 scales to 127.5, which lround takes away from zero to 128.
        auto q = [](float v) {
            return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    // Byte 128 becomes about 0.50196, and FromColor turns that back into 128, so bytes survive a
    // round trip.
    constexpr Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace engine
