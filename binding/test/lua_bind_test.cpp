// Wrappers generated from member pointers beside the hand-written wrappers they stand for: the same
// script gives the same results and the same error texts on a state with either.
#include "binding/lua_bind.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "binding/lua_registrar.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"

namespace binding {
namespace {

struct Gauge {
    explicit Gauge(std::int32_t start = 0) : value(start) {}
    virtual ~Gauge() = default;

    std::int32_t value = 0;
    const std::string kind = "gauge";
    Gauge* linked = nullptr;

    std::int32_t Add(std::int32_t a, std::int32_t b) { return value += a + b; }
    std::string Describe(const std::string& unit, std::optional<std::int32_t> digits) const {
        return std::to_string(value) + unit + (digits ? "/" + std::to_string(*digits) : "");
    }
    void Reset() { value = 0; }
    void Link(Gauge* other) { linked = other; }
    bool linkedTo(const Gauge* other) const { return linked == other; }
    double scale() const { return scale_; }
    void setScale(double s) {
        if (s <= 0) throw std::invalid_argument("scale must be positive");
        scale_ = s;
    }
    std::string label() const { return kind + ":" + std::to_string(value); }

    static std::int32_t made;
    static constexpr std::int32_t sides = 4;
    static std::int32_t version() { return 3; }
    static std::int32_t limit() { return limit_; }
    static void setLimit(std::int32_t v) { limit_ = v; }
    static std::string Join(std::string_view a, std::optional<std::string> b) {
        return std::string(a) + "+" + b.value_or("none");
    }

  private:
    double scale_ = 1;
    static std::int32_t limit_;
};
std::int32_t Gauge::made = 0;
std::int32_t Gauge::limit_ = 10;

// Members of the base classes reached through the derived class; Named sits second, so a pointer to it
// differs from a pointer to the Dial.
struct Named {
    std::string tag = "t";
    std::string Tagged(const std::string& s) const { return tag + s; }
};
struct Dial : Gauge, Named {};

// A free function of the object, bound as a method.
std::int32_t Doubled(const Gauge& g, std::int32_t times) {
    return g.value * 2 * times;
}

void RegisterGenerated(lua_State* L) {
    Registrar r(L);
    r.BeginModule("Fix");
    r.BeginClass<Gauge>("Gauge");
    r.Constructor<Gauge, std::int32_t>("New");
    r.Method<&Gauge::Add>("Add");
    r.Method<&Gauge::Describe>("Describe");
    r.Method<&Gauge::Reset>("Reset");
    r.Method<&Gauge::Link>("Link");
    r.Method<&Gauge::linkedTo>("LinkedTo");
    r.Method<&Doubled>("Doubled");
    r.Property<&Gauge::value>("value");
    r.Property<&Gauge::kind>("kind");
    r.Property<&Gauge::scale, &Gauge::setScale>("scale");
    r.Property<&Gauge::label>("label");
    r.StaticProperty<&Gauge::made>("made");
    r.StaticProperty<&Gauge::sides>("sides");
    r.StaticProperty<&Gauge::version>("version");
    r.StaticProperty<&Gauge::limit, &Gauge::setLimit>("limit");
    r.Function<&Gauge::Join>("Join");
    r.EndClass();
    r.BeginClass<Dial, Gauge>("Dial");
    r.Method<&Gauge::Reset, Dial>("Zero");
    r.Method<&Named::Tagged, Dial>("Tagged");
    r.Property<&Named::tag, Default{}, Dial>("tag");
    r.EndClass();
    r.EndModule();
}

// The wrappers as they were written by hand.
Gauge* Self(lua_State* L) {
    return Check<Gauge*>(L, 1);
}
int New(lua_State* L) {
    Push(L, std::make_shared<Gauge>(Check<std::int32_t>(L, 1)));
    return 1;
}
int Add(lua_State* L) {
    Gauge* self = Self(L);
    const auto a = Check<std::int32_t>(L, 2);
    const auto b = Check<std::int32_t>(L, 3);
    Push(L, self->Add(a, b));
    return 1;
}
int Describe(lua_State* L) {
    Gauge* self = Self(L);
    const auto unit = Check<std::string>(L, 2);
    Push(L, self->Describe(unit, Check<std::optional<std::int32_t>>(L, 3)));
    return 1;
}
int Reset(lua_State* L) {
    Self(L)->Reset();
    return 0;
}
int Link(lua_State* L) {
    Gauge* self = Self(L);
    self->Link(Check<Gauge*>(L, 2));
    return 0;
}
int LinkedTo(lua_State* L) {
    Gauge* self = Self(L);
    Push(L, self->linkedTo(Check<Gauge*>(L, 2)));
    return 1;
}
int DoubledWrap(lua_State* L) {
    Gauge* self = Self(L);
    Push(L, Doubled(*self, Check<std::int32_t>(L, 2)));
    return 1;
}
int GetValue(lua_State* L) {
    Push(L, Self(L)->value);
    return 1;
}
int SetValue(lua_State* L) {
    Self(L)->value = Check<std::int32_t>(L, 2);
    return 0;
}
int GetKind(lua_State* L) {
    Push(L, Self(L)->kind);
    return 1;
}
int GetScale(lua_State* L) {
    Push(L, Self(L)->scale());
    return 1;
}
int SetScale(lua_State* L) {
    Self(L)->setScale(Check<double>(L, 2));
    return 0;
}
int GetLabel(lua_State* L) {
    Push(L, Self(L)->label());
    return 1;
}
int GetMade(lua_State* L) {
    Push(L, Gauge::made);
    return 1;
}
int SetMade(lua_State* L) {
    Gauge::made = Check<std::int32_t>(L, 1);
    return 0;
}
int GetSides(lua_State* L) {
    Push(L, Gauge::sides);
    return 1;
}
int GetVersion(lua_State* L) {
    Push(L, Gauge::version());
    return 1;
}
int GetLimit(lua_State* L) {
    Push(L, Gauge::limit());
    return 1;
}
int SetLimit(lua_State* L) {
    Gauge::setLimit(Check<std::int32_t>(L, 1));
    return 0;
}
int Join(lua_State* L) {
    const auto a = Check<std::string_view>(L, 1);
    Push(L, Gauge::Join(a, Check<std::optional<std::string>>(L, 2)));
    return 1;
}
int Zero(lua_State* L) {
    Check<Dial*>(L, 1)->Reset();
    return 0;
}
int Tagged(lua_State* L) {
    Dial* self = Check<Dial*>(L, 1);
    Push(L, self->Tagged(Check<std::string>(L, 2)));
    return 1;
}
int GetTag(lua_State* L) {
    Push(L, Check<Dial*>(L, 1)->tag);
    return 1;
}
int SetTag(lua_State* L) {
    Check<Dial*>(L, 1)->tag = Check<std::string>(L, 2);
    return 0;
}

void RegisterHandWritten(lua_State* L) {
    Registrar r(L);
    r.BeginModule("Fix");
    r.BeginClass<Gauge>("Gauge");
    r.RegFunction("New", New);
    r.RegFunction("Add", Add);
    r.RegFunction("Describe", Describe);
    r.RegFunction("Reset", Reset);
    r.RegFunction("Link", Link);
    r.RegFunction("LinkedTo", LinkedTo);
    r.RegFunction("Doubled", DoubledWrap);
    r.RegVar("value", GetValue, SetValue);
    r.RegVar("kind", GetKind, nullptr);
    r.RegVar("scale", GetScale, SetScale);
    r.RegVar("label", GetLabel, nullptr);
    r.RegStaticVar("made", GetMade, SetMade);
    r.RegStaticVar("sides", GetSides, nullptr);
    r.RegStaticVar("version", GetVersion, nullptr);
    r.RegStaticVar("limit", GetLimit, SetLimit);
    r.RegFunction("Join", Join);
    r.EndClass();
    r.BeginClass<Dial, Gauge>("Dial");
    r.RegFunction("Zero", Zero);
    r.RegFunction("Tagged", Tagged);
    r.RegVar("tag", GetTag, SetTag);
    r.EndClass();
    r.EndModule();
}

// Runs body (a Lua function body with g a Gauge of value 5, d a Dial) and gives "ok <results>" or
// "error <message>".
std::string RunScript(void (*registerWrappers)(lua_State*), const std::string& body) {
    testing::FakeReader reader;
    LuaState s;
    registerWrappers(s.L());
    Gauge::made = 0;
    Gauge::setLimit(10);
    auto dial = std::make_shared<Dial>();
    PushObject(s.L(), dial);
    lua_setglobal(s.L(), "d");
    s.DoString(
        "local g = Fix.Gauge.New(5)\n"
        "local f = function() " +
            body +
            " end\n"
            "local r = { pcall(f) }\n"
            "local out = {}\n"
            "for i = 2, #r do out[#out + 1] = tostring(r[i]) end\n"
            "result = (r[1] and 'ok ' or 'error ') .. table.concat(out, ' ')\n",
        "=script");
    lua_getglobal(s.L(), "result");
    std::string result = lua_tostring(s.L(), -1);
    lua_pop(s.L(), 1);
    return result;
}

struct Case {
    const char* body;
    const char* expected;
};

// Calls expected to fail are wrapped in parentheses: a tail call leaves no calling frame, so its message
// would name neither the function nor the line. Setters run from the class's __newindex, so their
// messages carry no position and name no function.
const Case kCases[] = {
    // Arity: a missing argument is refused as a wrong one.
    {"return g:Add(1, 2)", "ok 8"},
    {"return (g:Add(1))", "error script:2: bad argument #2 to 'Add' (number expected, got no value)"},
    {"return (g:Add())", "error script:2: bad argument #1 to 'Add' (number expected, got no value)"},
    {"return g:Add(1, 2, 3), g.value", "ok 8 8"},  // extra arguments are ignored
    // Wrong types, host objects included.
    {"return (g:Add('x', 1))", "error script:2: bad argument #1 to 'Add' (number expected, got string)"},
    {"return (g:Add(1, 2^40))",
     "error script:2: bad argument #2 to 'Add' (integer in range expected, got number)"},
    {"return g:Add('3', 1)", "ok 9"},  // a numeric text is a number, as luaL_checknumber has it
    {"return (g:Link(5))", "error script:2: bad argument #1 to 'Link' (Fix.Gauge expected, got number)"},
    {"g:Link(d); return g:LinkedTo(d), g:LinkedTo(nil)", "ok true false"},
    {"g:Link(nil); return g:LinkedTo(nil)", "ok true"},
    // Optional trailing arguments: nil or absent is none; a wrong value is still refused.
    {"return g:Describe('cm')", "ok 5cm"},
    {"return g:Describe('cm', nil)", "ok 5cm"},
    {"return g:Describe('cm', 2)", "ok 5cm/2"},
    {"return (g:Describe('cm', {}))",
     "error script:2: bad argument #2 to 'Describe' (number expected, got table)"},
    {"return Fix.Gauge.Join('a'), Fix.Gauge.Join('a', 'b')", "ok a+none a+b"},
    {"return (Fix.Gauge.Join({}))", "error script:2: bad argument #1 to 'Join' (string expected, got table)"},
    // Self: a wrong object, a method called with '.', a free function of the object.
    {"return (g.Add(5, 1, 2))", "error script:2: bad argument #1 to 'Add' (Fix.Gauge expected, got number)"},
    {"return (g.Reset({}))", "error script:2: bad argument #1 to 'Reset' (Fix.Gauge expected, got table)"},
    {"return g:Doubled(3)", "ok 30"},
    {"return d:Doubled(3), d:Add(1, 1)", "ok 0 2"},  // base members through the derived class
    {"return g.Zero == nil", "ok true"},
    {"d.tag = 'x'; return d.tag, d:Tagged('y')", "ok x xy"},
    {"return (d.Tagged(g, 'y'))",
     "error script:2: bad argument #1 to 'Tagged' (Fix.Dial expected, got Fix.Gauge)"},
    {"return (Fix.Dial.Zero(g))",
     "error script:2: bad argument #1 to 'Zero' (Fix.Dial expected, got Fix.Gauge)"},
    // Properties: a data member, a const one, a getter and setter pair, a getter alone.
    {"g.value = 7; return g.value, g.label", "ok 7 gauge:7"},
    {"g.value = 'x'", "error bad argument #2 to '?' (number expected, got string)"},
    {"return g.kind", "ok gauge"},
    {"g.kind = 'x'", "error script:2: Fix.Gauge has no writable member 'kind'"},
    {"g.label = 'x'", "error script:2: Fix.Gauge has no writable member 'label'"},
    {"g.scale = 2.5; return g.scale", "ok 2.5"},
    {"g.scale = -1", "error scale must be positive"},
    {"g.scale = false", "error bad argument #2 to '?' (number expected, got boolean)"},
    // Class-wide: a static variable, a static getter and setter pair, through the class and instances.
    {"Fix.Gauge.made = 4; return Fix.Gauge.made, g.made, d.made", "ok 4 4 4"},
    {"Fix.Dial.limit = 3; return Fix.Gauge.limit, g.limit", "ok 3 3"},
    {"g.limit = 6; return Fix.Gauge.limit", "ok 6"},
    {"Fix.Gauge.limit = 'many'", "error bad argument #1 to '?' (number expected, got string)"},
    // Read-only members refuse a write wherever it is made, and their getters keep answering; other
    // keys of a class table stay the scripts' own.
    {"Fix.Gauge.version = 4", "error script:2: Fix.Gauge has no writable member 'version'"},
    {"Fix.Dial.sides = 5", "error script:2: Fix.Dial has no writable member 'sides'"},
    {"g.version = 4", "error script:2: Fix.Gauge has no writable member 'version'"},
    {"Fix.Gauge.label = 'x'", "error script:2: Fix.Gauge has no writable member 'label'"},
    {"Fix.Gauge.value = 3", "error script:2: Fix.Gauge has no writable member 'value'"},
    {"pcall(function() Fix.Gauge.version = 4; Fix.Gauge.sides = 5; Fix.Gauge.label = 1 end)\n"
     "return Fix.Gauge.version, Fix.Dial.sides, g.version, g.label",
     "ok 3 4 3 gauge:5"},
    {"Fix.Gauge.extra = 1; return Fix.Gauge.extra, g.extra", "ok 1 1"},
    // Constructor.
    {"local n = Fix.Gauge.New(2); return n.value, n ~= g", "ok 2 true"},
    {"return (Fix.Gauge.New())", "error script:2: bad argument #1 to 'New' (number expected, got no value)"},
    {"g:Reset(); return g.value", "ok 0"},
};

TEST(GeneratedWrappers, SameResultsAndErrorTextsAsHandWritten) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.body);
        const std::string generated = RunScript(RegisterGenerated, c.body);
        EXPECT_EQ(generated, c.expected);
        EXPECT_EQ(generated, RunScript(RegisterHandWritten, c.body));
    }
}

// Where the hand-written form read a nil self as a null object, the generated one refuses it.
TEST(GeneratedWrappers, NilSelfIsRefused) {
    const Case cases[] = {
        {"return (g.Add(nil, 1, 2))",
         "error script:2: bad argument #1 to 'Add' (Fix.Gauge expected, got nil)"},
        {"return (g.Reset())",
         "error script:2: bad argument #1 to 'Reset' (Fix.Gauge expected, got no value)"},
        {"return (g.Doubled(nil, 1))",
         "error script:2: bad argument #1 to 'Doubled' (Fix.Gauge expected, got nil)"},
        {"return (Fix.Dial.Zero(nil))",
         "error script:2: bad argument #1 to 'Zero' (Fix.Dial expected, got nil)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(RunScript(RegisterGenerated, c.body), c.expected);
    }
}

// Arguments are checked left to right, so the first wrong one is the one reported.
TEST(GeneratedWrappers, FirstWrongArgumentIsReported) {
    EXPECT_EQ(RunScript(RegisterGenerated, "return (g:Add('x', {}))"),
              "error script:2: bad argument #1 to 'Add' (number expected, got string)");
    EXPECT_EQ(RunScript(RegisterGenerated, "return (Fix.Gauge.Join(1, {}))"),
              "error script:2: bad argument #2 to 'Join' (string expected, got table)");
}

}  // namespace
}  // namespace binding
