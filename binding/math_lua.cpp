// Script wrappers of Vector2, Vector3, Vector4, Quaternion and Color: constructors, the class-wide
// constants and functions, and the values' metatables (arithmetic, ==, tostring, methods and computed
// members through __index).
#include <cstdio>
#include <string>
#include <type_traits>

#include "binding/engine_lua.h"
#include "binding/lua_bind.h"
#include "binding/lua_registrar.h"
#include "binding/math_values.h"

namespace binding {

namespace detail {
// Reads one component, or gives an empty optional when the field is not a number. The lua_type
// test also refuses numeric strings such as "1", which lua_isnumber would accept. A relative idx
// works, because it is used before anything is pushed.
std::optional<float> NumberField(lua_State* L, int idx, const char* name) {
    lua_getfield(L, idx, name);
    std::optional<float> out;
    if (lua_type(L, -1) == LUA_TNUMBER) out = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return out;
}

// Leaves one new table on the stack, with names[i] set to values[i] for the first n entries. The
// metatable is found in the registry under the name MakeMetatable used; if it is not there yet,
// the result is a plain table without operators.
void PushFieldTable(lua_State* L, const char* metatable, const char* const* names, const float* values,
                    int n) {
    lua_createtable(L, 0, n);
    for (int i = 0; i < n; ++i) {
        lua_pushnumber(L, values[i]);
        lua_setfield(L, -2, names[i]);
    }
    lua_getfield(L, LUA_REGISTRYINDEX, metatable);
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}
}  // namespace detail

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Arithmetic shared by the vector types.
template <class V>
int Add(lua_State* L) {
    // Lua calls __add when either operand has it, so neither slot is certain to hold a V and both
    // are checked.
    auto [a, b] = CheckArgs<V, V>(L);
    Push(L, a + b);
    return 1;
}
template <class V>
int Sub(lua_State* L) {
    auto [a, b] = CheckArgs<V, V>(L);
    Push(L, a - b);
    return 1;
}
template <class V>
int Scale(lua_State* L) {  // v * s or s * v
    // Lua passes operands in source order: 2 * v arrives with the number in slot 1, v * 2 with it
    // in slot 2. The test is on the exact type, so a numeric string in slot 1 takes the other
    // branch and is checked as a V.
    if (lua_type(L, 1) == LUA_TNUMBER) {
        auto [s, v] = CheckArgs<float, V>(L);
        Push(L, v * s);
    } else {
        auto [v, s] = CheckArgs<V, float>(L);
        Push(L, v * s);
    }
    return 1;
}
template <class V>
int Div(lua_State* L) {
    // Only v / s is supported; s / v puts the number in slot 1, where a V is expected.
    auto [v, s] = CheckArgs<V, float>(L);
    Push(L, v / s);
    return 1;
}
template <class V>
int Unm(lua_State* L) {
    // Lua passes the operand of a unary minus twice, so slot 2 is ignored.
    Push(L, -Check<V>(L, 1));
    return 1;
}
template <class V>
int Eq(lua_State* L) {
    // Read is used instead of Check so that an operand that does not fit V compares as unequal
    // rather than raising an error. Lua does not call __eq for a table compared with itself, nor
    // for operands of different types.
    auto a = Read<V>(L, 1);
    auto b = Read<V>(L, 2);
    lua_pushboolean(L, a && b && *a == *b);
    return 1;
}
// Formats the first N named components with up to five significant digits: a vector of 1, 2.5 and
// 0 gives "(1, 2.5, 0)", and 0.123456 is shown as 0.12346. Colours take the other name list and
// the "RGBA(" prefix.
template <class V, int N>
int ToString(lua_State* L) {
    const char* const* names = std::is_same_v<V, Color> ? detail::kRgba : detail::kXyzw;
    std::string out = std::is_same_v<V, Color> ? "RGBA(" : "(";
    for (int i = 0; i < N; ++i) {
        char buf[32];
        // The longest piece is a separator plus a number such as -1.2346e+38, which fits well
        // within the 32 bytes.
        std::snprintf(buf, sizeof buf, "%s%.5g", i ? ", " : "", *detail::NumberField(L, 1, names[i]));
        out += buf;
    }
    Push(L, out + ")");
    return 1;
}

// Computed members (v.magnitude, ...): the key at 2 of the value at 1; nothing pushed for other keys.
int VectorMembers2(lua_State* L) {
    // Index calls this with the value and a string key. The comma expressions push the result and
    // then return 1, the result count Lua expects. For (3, 4), magnitude is 5 and sqrMagnitude is
    // 25.
    const auto [v, key] = CheckArgs<Vector2, std::string_view>(L);
    if (key == "magnitude") return Push(L, v.magnitude()), 1;
    if (key == "sqrMagnitude") return Push(L, Vector2::Dot(v, v)), 1;
    if (key == "normalized") return Push(L, v.normalized()), 1;
    return 0;
}
int VectorMembers3(lua_State* L) {
    const auto [v, key] = CheckArgs<Vector3, std::string_view>(L);
    if (key == "magnitude") return Push(L, v.magnitude()), 1;
    if (key == "sqrMagnitude") return Push(L, v.sqrMagnitude()), 1;
    if (key == "normalized") return Push(L, v.normalized()), 1;
    return 0;
}
// There is no normalized here, so that key reads as nil on a Vector4, unless the class table has
// it.
int VectorMembers4(lua_State* L) {
    const auto [v, key] = CheckArgs<Vector4, std::string_view>(L);
    if (key == "magnitude") return Push(L, v.magnitude()), 1;
    if (key == "sqrMagnitude") return Push(L, Vector4::Dot(v, v)), 1;
    return 0;
}
int QuaternionMembers(lua_State* L) {
    const auto [q, key] = CheckArgs<Quaternion, std::string_view>(L);
    if (key == "eulerAngles") return Push(L, q.eulerAngles()), 1;
    if (key == "normalized") return Push(L, q.Normalized()), 1;
    return 0;
}
// Index calls its second upvalue unconditionally, so a type without computed members still needs a
// function there.
int NoMembers(lua_State*) {
    return 0;
}

// __index: the class table's member (methods, constants), else a computed member, else nil.
int Index(lua_State* L) {
    // Lua comes here only for keys the value's own table lacks, so stored components such as x
    // bypass this function. Upvalue 1 is the class table; lua_gettable respects its metatable, and
    // whatever it finds wins over a computed member of the same name.
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    // A key that is not a string stops here with nil, because the member functions read their key
    // as text; v[1] is therefore nil.
    if (!lua_isnil(L, -1) || lua_type(L, 2) != LUA_TSTRING) return 1;
    lua_pop(L, 1);
    // The stack holds the value and the key, so before is 2. lua_call is asked for exactly one
    // result and fills in nil when the member function returns none, which leaves the top at 3 and
    // the count at 1.
    const int before = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return lua_gettop(L) - before;
}

// Pairs a metamethod name such as "__add" with the C function that serves it.
struct Op {
    const char* name;
    lua_CFunction fn;
};

// The values' metatable, in the registry under the class's name, with its operators and __index
// reaching the class table (on top of the stack, left there).
void MakeMetatable(lua_State* L, const char* name, lua_CFunction members, std::initializer_list<Op> ops) {
    // An absolute index, since the pushes below would shift a relative one.
    const int classTable = lua_gettop(L);
    // When the name is already registered, this pushes the existing metatable, and the fields
    // below are overwritten in it.
    luaL_newmetatable(L, name);
    for (const Op& op : ops) {
        lua_pushcfunction(L, op.fn);
        lua_setfield(L, -2, op.name);
    }
    // The push order fixes the upvalue numbers Index relies on: the class table is 1 and the
    // member function is 2.
    lua_pushvalue(L, classTable);
    lua_pushcfunction(L, members);
    lua_pushcclosure(L, Index, 2);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

// The operators follow from V alone, but toString also depends on the component count, so the
// caller passes it in.
template <class V>
void VectorOps(lua_State* L, const char* name, lua_CFunction members, lua_CFunction toString) {
    MakeMetatable(L, name, members,
                  {{"__add", Add<V>},
                   {"__sub", Sub<V>},
                   {"__mul", Scale<V>},
                   {"__div", Div<V>},
                   {"__unm", Unm<V>},
                   {"__eq", Eq<V>},
                   {"__tostring", toString}});
}

// Class-wide functions.
float Num(std::optional<float> v, float otherwise = 0) {
    // Gives a default for arguments a script may leave out: 0 for vector components, 1 for a
    // colour's alpha.
    return v.value_or(otherwise);
}
Vector2 NewVector2(std::optional<float> x, std::optional<float> y) {
    return {Num(x), Num(y)};
}
Vector3 NewVector3(std::optional<float> x, std::optional<float> y, std::optional<float> z) {
    return {Num(x), Num(y), Num(z)};
}
Vector4 NewVector4(std::optional<float> x, std::optional<float> y, std::optional<float> z,
                   std::optional<float> w) {
    return {Num(x), Num(y), Num(z), Num(w)};
}
// All four components are required and none is normalised, unlike the vector constructors, which
// fill gaps with 0.
Quaternion NewQuaternion(float x, float y, float z, float w) {
    return {x, y, z, w};
}
// Only alpha may be missing: New(1, 0, 0) gives the opaque colour (1, 0, 0, 1).
Color NewColor(float r, float g, float b, std::optional<float> a) {
    return {r, g, b, Num(a, 1)};
}
// The length of the difference: (1, 1) and (4, 5) differ by (-3, -4), which gives 5.
template <class V>
float Distance(V a, V b) {
    return (a - b).magnitude();
}
template <class V>
V Lerp(V a, V b, float t) {
    // Out-of-range factors stop at the ends, so 1.5 gives b and -1 gives a. A NaN fails both
    // comparisons and passes through into the result. From (0, 0) to (10, 0), 0.25 gives (2.5, 0).
    t = t < 0 ? 0.0f : t > 1 ? 1.0f : t;
    return a + (b - a) * t;
}
template <class V>
V Normalize(V v) {
    return v.normalized();
}
Vector3 Vector3Up() {
    return Vector3::up();
}
Vector3 Vector3Right() {
    return Vector3::right();
}
Vector3 Vector3Forward() {
    return Vector3::forward();
}

// Quaternion.Euler(x, y, z) or Quaternion.Euler(v).
int Euler(lua_State* L) {
    // A table in slot 1 selects the one-vector form and later arguments are ignored; otherwise all
    // three angles are required. Having two forms, this is registered as a raw C function, and its
    // signature is written by hand in kMathDocs.
    if (lua_istable(L, 1)) {
        Push(L, Quaternion::Euler(Check<Vector3>(L, 1)));
    } else {
        auto [x, y, z] = CheckArgs<float, float, float>(L);
        Push(L, Quaternion::Euler(x, y, z));
    }
    return 1;
}
Quaternion LookRotation(Vector3 forward, std::optional<Vector3> up) {
    return Quaternion::LookRotation(forward, up.value_or(Vector3::up()));
}
// q1 * q2, or q * v (the vector turned).
int QuaternionMul(lua_State* L) {
    const Quaternion q = Check<Quaternion>(L, 1);
    // The quaternion is tried first because a table with x, y, z and w also has every field of a
    // vector. If that does not fit, slot 2 is checked as a Vector3, so a wrong operand is reported
    // as a bad vector.
    if (auto q2 = Read<Quaternion>(L, 2))
        Push(L, q * *q2);
    else
        Push(L, q * Check<Vector3>(L, 2));
    return 1;
}
// c1 * c2 (by channel), c * s or s * c.
int ColorMul(lua_State* L) {
    // A number on either side scales all four channels, alpha included. Two colours multiply
    // channel by channel: (1, 0.5, 0, 1) times (0.5, 0.5, 1, 1) gives (0.5, 0.25, 0, 1).
    if (lua_type(L, 1) == LUA_TNUMBER) {
        auto [s, c] = CheckArgs<float, Color>(L);
        Push(L, c * s);
    } else if (lua_type(L, 2) == LUA_TNUMBER) {
        auto [c, s] = CheckArgs<Color, float>(L);
        Push(L, c * s);
    } else {
        auto [a, b] = CheckArgs<Color, Color>(L);
        Push(L, a * b);
    }
    return 1;
}

}  // namespace

// Descriptions for the script API reference.
using Doc = LuaApiMemberDoc;
// Member names here are the same strings RegisterMathWrappers passes when it registers them, so a
// renamed or added member needs its entry changed too. Euler alone spells out its signature,
// because a raw lua_CFunction carries no parameter types to derive one from.
const LuaApiClassDoc kMathDocs[] = {
    {"Vector2",
     "A 2D vector, the table {x=, y=}. Values the client gives out add +, -, * and / by a number, unary "
     "-, ==, tostring, and the computed members magnitude, sqrMagnitude and normalized.",
     {
         {"New", "A vector of the two components; a missing one is 0."},
         {"zero", "(0, 0)."},
         {"one", "(1, 1)."},
         {"Dot", "The dot product."},
         {"Distance", "The distance between two points."},
         {"Lerp", "a + (b - a) * t, with t clamped to 0..1."},
         {"Normalize", "The vector of length 1 in the same direction; zero for one too short to have one."},
     }},
    {"Vector3",
     "A 3D vector, the table {x=, y=, z=}. Values the client gives out add +, -, * and / by a number, "
     "unary -, ==, tostring, and the computed members magnitude, sqrMagnitude and normalized.",
     {
         {"New", "A vector of the three components; a missing one is 0."},
         {"zero", "(0, 0, 0)."},
         {"one", "(1, 1, 1)."},
         {"up", "(0, 1, 0)."},
         {"right", "(1, 0, 0)."},
         {"forward", "(0, 0, 1)."},
         {"Dot", "The dot product."},
         {"Cross", "The cross product."},
         {"Scale", "The component-wise product."},
         {"Min", "The smaller of each component."},
         {"Max", "The larger of each component."},
         {"Distance", "The distance between two points."},
         {"Lerp", "a + (b - a) * t, with t clamped to 0..1."},
         {"Normalize", "The vector of length 1 in the same direction; zero for one too short to have one."},
     }},
    {"Vector4",
     "A 4D vector, the table {x=, y=, z=, w=}. Values the client gives out add +, -, * and / by a number, "
     "unary -, ==, tostring, and the computed members magnitude and sqrMagnitude.",
     {
         {"New", "A vector of the four components; a missing one is 0."},
         {"zero", "(0, 0, 0, 0)."},
         {"Dot", "The dot product."},
         {"Lerp", "a + (b - a) * t, with t clamped to 0..1."},
     }},
    {"Quaternion",
     "A rotation, the table {x=, y=, z=, w=}. Angles are degrees; Euler angles turn about z, then x, then "
     "y. Values the client gives out add q1 * q2 (q2 applied first), q * v (the vector turned), ==, "
     "tostring, and the computed members eulerAngles and normalized.",
     {
         {"New", "The quaternion of the four components, as given."},
         {"identity", "No rotation."},
         Doc::Function("Euler", "(x: number|Vector3, y: number?, z: number?) -> Quaternion",
                       "The rotation of the Euler angles x, y and z, or of the one vector x."),
         {"AngleAxis",
          "A turn of the angle about the axis (normalised first; a zero axis gives the identity)."},
         {"LookRotation",
          "The rotation whose forward axis points along the first vector and whose up axis lies towards "
          "the second (up when missing)."},
         {"FromToRotation", "The shortest rotation that turns the first direction into the second."},
         {"Inverse", "The opposite rotation."},
         {"Angle", "The angle between two rotations."},
         {"Dot", "The dot product of the four components."},
     }},
    {"Color",
     "A colour, the table {r=, g=, b=, a=} with channels 0..1. Values the client gives out add +, * by a "
     "colour (channel by channel) or a number, == and tostring.",
     {
         {"New", "A colour of the channels; alpha is 1 when missing."},
         {"white", "(1, 1, 1, 1)."},
         {"black", "(0, 0, 0, 1)."},
         {"clear", "(0, 0, 0, 0)."},
     }},
};

// Each class is opened, filled, given its value metatable and closed, in that order. The metatable
// step must come before EndClass, because MakeMetatable takes the class table from the top of the
// stack. Constants are registered as getters with nullptr in the setter's place.
void RegisterMathWrappers(lua_State* L) {
    Registrar r(L);
    r.Docs(kMathDocs);
    r.BeginStaticClass(kVector2);
    r.Function<&NewVector2>("New");
    r.StaticProperty<&Vector2::zero, nullptr>("zero");
    r.StaticProperty<&Vector2::one, nullptr>("one");
    r.Function<&Vector2::Dot>("Dot");
    r.Function<&Distance<Vector2>>("Distance");
    r.Function<&Lerp<Vector2>>("Lerp");
    r.Function<&Normalize<Vector2>>("Normalize");
    // The count given to ToString must match the type's components: 2 here, 3 and 4 for the larger
    // vectors.
    VectorOps<Vector2>(L, kVector2, VectorMembers2, ToString<Vector2, 2>);
    r.EndClass();

    r.BeginStaticClass(kVector3);
    r.Function<&NewVector3>("New");
    r.StaticProperty<&Vector3::zero, nullptr>("zero");
    r.StaticProperty<&Vector3::one, nullptr>("one");
    r.StaticProperty<&Vector3Up, nullptr>("up");
    r.StaticProperty<&Vector3Right, nullptr>("right");
    r.StaticProperty<&Vector3Forward, nullptr>("forward");
    r.Function<&Vector3::Dot>("Dot");
    r.Function<&Vector3::Cross>("Cross");
    r.Function<&Vector3::Scale>("Scale");
    r.Function<&Vector3::Min>("Min");
    r.Function<&Vector3::Max>("Max");
    // Distance and Lerp are the engine type's own functions here, whereas Vector2 uses the
    // templates above; a change to those templates does not reach Vector3.
    r.Function<&Vector3::Distance>("Distance");
    r.Function<&Vector3::Lerp>("Lerp");
    r.Function<&Normalize<Vector3>>("Normalize");
    VectorOps<Vector3>(L, kVector3, VectorMembers3, ToString<Vector3, 3>);
    r.EndClass();

    r.BeginStaticClass(kVector4);
    r.Function<&NewVector4>("New");
    r.StaticProperty<&Vector4::zero, nullptr>("zero");
    r.Function<&Vector4::Dot>("Dot");
    r.Function<&Lerp<Vector4>>("Lerp");
    VectorOps<Vector4>(L, kVector4, VectorMembers4, ToString<Vector4, 4>);
    r.EndClass();

    r.BeginStaticClass(kQuaternion);
    r.Function<&NewQuaternion>("New");
    r.StaticProperty<&Quaternion::identity, nullptr>("identity");
    r.RegFunction("Euler", Euler);
    r.Function<&Quaternion::AngleAxis>("AngleAxis");
    r.Function<&LookRotation>("LookRotation");
    r.Function<&Quaternion::FromToRotation>("FromToRotation");
    r.Function<&Quaternion::Inverse>("Inverse");
    r.Function<&Quaternion::Angle>("Angle");
    r.Function<&Quaternion::Dot>("Dot");
    // Calls MakeMetatable directly because VectorOps would add operators that rotations do not
    // offer; adding two quaternions or negating one is a Lua error.
    MakeMetatable(
        L, kQuaternion, QuaternionMembers,
        {{"__mul", QuaternionMul}, {"__eq", Eq<Quaternion>}, {"__tostring", ToString<Quaternion, 4>}});
    r.EndClass();

    r.BeginStaticClass(kColor);
    r.Function<&NewColor>("New");
    r.StaticProperty<&Color::white, nullptr>("white");
    r.StaticProperty<&Color::black, nullptr>("black");
    r.StaticProperty<&Color::clear, nullptr>("clear");
    // Colours have addition and multiplication but no subtraction, division or negation. Their
    // __index still reaches the class table, while NoMembers supplies no computed values.
    MakeMetatable(L, kColor, NoMembers,
                  {{"__add", Add<Color>},
                   {"__mul", ColorMul},
                   {"__eq", Eq<Color>},
                   {"__tostring", ToString<Color, 4>}});
    r.EndClass();
}

}  // namespace binding
