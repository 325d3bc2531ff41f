// Vectors, rotations, colours and matrices in scripts: plain Lua tables {x=, y=, z=, w=} ({r=, g=, b=, a=} for
// colours), so scripts may make them as literals. Values pushed by the host carry the class's metatable
// (arithmetic, comparison, methods and the computed members such as magnitude) once
// RegisterMathWrappers (engine_lua.h) has run on the state; any table with the right number fields reads as
// one.
#pragma once

#include <lua.hpp>
#include <optional>

#include "binding/lua_stack.h"
#include "binding/lua_type_name.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace binding {

namespace detail {
// The number in field name of the table at idx, or nullopt when it is not a number.
std::optional<float> NumberField(lua_State* L, int idx, const char* name);
// Pushes a new table of the fields' values with the metatable registered under metatable (when any).
void PushFieldTable(lua_State* L, const char* metatable, const char* const* names, const float* values,
                    int n);

template <class T, int N>
struct FieldValue {
    static std::optional<T> Read(lua_State* L, int idx, const char* const* names) {
        if (!lua_istable(L, idx)) return std::nullopt;
        idx = AbsIndex(L, idx);
        float v[N];
        for (int i = 0; i < N; ++i) {
            auto f = NumberField(L, idx, names[i]);
            if (!f) return std::nullopt;
            v[i] = *f;
        }
        if constexpr (N == 2) return T(v[0], v[1]);
        if constexpr (N == 3) return T(v[0], v[1], v[2]);
        if constexpr (N == 4) return T(v[0], v[1], v[2], v[3]);
    }
};

inline constexpr const char* kXyzw[] = {"x", "y", "z", "w"};
inline constexpr const char* kRgba[] = {"r", "g", "b", "a"};
}  // namespace detail

// The metatables' registry names (also the classes' script names).
inline constexpr const char* kVector2 = "Vector2";
inline constexpr const char* kVector3 = "Vector3";
inline constexpr const char* kVector4 = "Vector4";
inline constexpr const char* kQuaternion = "Quaternion";
inline constexpr const char* kColor = "Color";

#define VANDREL_MATH_STACK(Type, N, Names, Name, ...)                \
    template <>                                                      \
    struct Stack<Type> {                                             \
        static void Push(lua_State* L, const Type& v) {              \
            const float values[] = {__VA_ARGS__};                    \
            detail::PushFieldTable(L, Name, Names, values, N);       \
        }                                                            \
        static std::optional<Type> Read(lua_State* L, int idx) {     \
            return detail::FieldValue<Type, N>::Read(L, idx, Names); \
        }                                                            \
        static Type Check(lua_State* L, int idx) {                   \
            auto v = Read(L, idx);                                   \
            if (!v) RaiseArgError(L, idx, Name);                     \
            return *v;                                               \
        }                                                            \
    };                                                               \
    template <>                                                      \
    struct LuaTypeName<Type> {                                       \
        static std::string Get() { return Name; }                    \
    };

VANDREL_MATH_STACK(engine::Vector2, 2, detail::kXyzw, kVector2, v.x, v.y)
VANDREL_MATH_STACK(engine::Vector3, 3, detail::kXyzw, kVector3, v.x, v.y, v.z)
VANDREL_MATH_STACK(engine::Vector4, 4, detail::kXyzw, kVector4, v.x, v.y, v.z, v.w)
VANDREL_MATH_STACK(engine::Quaternion, 4, detail::kXyzw, kQuaternion, v.x, v.y, v.z, v.w)
VANDREL_MATH_STACK(engine::Color, 4, detail::kRgba, kColor, v.r, v.g, v.b, v.a)

#undef VANDREL_MATH_STACK

// Matrices: a table with the sixteen fields m<row><column> (m00 .. m33).
inline constexpr const char* kMatrix4x4 = "Matrix4x4";
namespace detail {
inline constexpr const char* kMatrixFields[] = {"m00", "m01", "m02", "m03", "m10", "m11", "m12", "m13",
                                                "m20", "m21", "m22", "m23", "m30", "m31", "m32", "m33"};
}  // namespace detail
template <>
struct Stack<engine::Matrix4x4> {
    static void Push(lua_State* L, const engine::Matrix4x4& m) {
        float values[16];
        for (int i = 0; i < 16; ++i) values[i] = m(i / 4, i % 4);
        detail::PushFieldTable(L, kMatrix4x4, detail::kMatrixFields, values, 16);
    }
    static std::optional<engine::Matrix4x4> Read(lua_State* L, int idx) {
        if (!lua_istable(L, idx)) return std::nullopt;
        idx = AbsIndex(L, idx);
        engine::Matrix4x4 m;
        for (int i = 0; i < 16; ++i) {
            auto f = detail::NumberField(L, idx, detail::kMatrixFields[i]);
            if (!f) return std::nullopt;
            m(i / 4, i % 4) = *f;
        }
        return m;
    }
    static engine::Matrix4x4 Check(lua_State* L, int idx) {
        auto v = Read(L, idx);
        if (!v) RaiseArgError(L, idx, kMatrix4x4);
        return *v;
    }
};
template <>
struct LuaTypeName<engine::Matrix4x4> {
    static std::string Get() { return kMatrix4x4; }
};

}  // namespace binding
