// Fixed-function state of a draw: what a shader pass declares and what a renderer-list draw may
// override (only the stencil, here).
#pragma once

#include <cstdint>

namespace engine {

enum class CompareFunction { Disabled, Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp { Keep, Zero, Replace, IncrementSaturate, DecrementSaturate, Invert, IncrementWrap, DecrementWrap };
enum class CullMode { Off, Front, Back };
enum class BlendMode { Opaque, Alpha, Additive };
const char* CompareFunctionName(CompareFunction f);
const char* StencilOpName(StencilOp op);

struct StencilState {
    bool enabled = false;
    std::uint8_t readMask = 255;
    std::uint8_t writeMask = 255;
    CompareFunction compareFront = CompareFunction::Always;
    StencilOp passFront = StencilOp::Keep;
    StencilOp failFront = StencilOp::Keep;
    StencilOp zFailFront = StencilOp::Keep;
    CompareFunction compareBack = CompareFunction::Always;
    StencilOp passBack = StencilOp::Keep;
    StencilOp failBack = StencilOp::Keep;
    StencilOp zFailBack = StencilOp::Keep;

    // The same comparison and operations on both faces.
    static StencilState Both(CompareFunction compare, StencilOp pass, StencilOp fail, StencilOp zFail,
                             std::uint8_t read = 255, std::uint8_t write = 255) {
        return {true, read, write, compare, pass, fail, zFail, compare, pass, fail, zFail};
    }
    friend bool operator==(const StencilState&, const StencilState&) = default;
};

// An override of the state the shader passes declare; only the parts named by mask apply.
struct RenderStateBlock {
    enum Mask : unsigned { kNothing = 0, kStencil = 1u << 0 };
    unsigned mask = kNothing;
    StencilState stencilState;
    int stencilReference = 0;
    friend bool operator==(const RenderStateBlock&, const RenderStateBlock&) = default;
};

// What a shader pass declares.
struct PassState {
    CullMode cull = CullMode::Back;
    bool zWrite = true;
    CompareFunction zTest = CompareFunction::LessEqual;
    BlendMode blend = BlendMode::Opaque;
    StencilState stencil;
    int stencilReference = 0;
    friend bool operator==(const PassState&, const PassState&) = default;
};

}  // namespace engine
