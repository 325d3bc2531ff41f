/*
 * Checks the catalogue that records what a Registrar exposes to Lua, using a small zoo of classes.
 * RegisterZoo hands over the descriptions and then registers the classes, and while a Recording is
 * alive the catalogue collects both. The tests read back kinds, access and signatures, the list of
 * problems and the Markdown text. The zoo by itself has no problems, so a gap added on top of it
 * has to show up alone.
 */
#include "binding/lua_api_catalogue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "binding/lua_ref.h"
#include "binding/lua_registrar.h"
#include "binding/lua_state.h"

namespace binding {
namespace {

using ::testing::HasSubstr;
using Doc = LuaApiMemberDoc;

// Pet::Secret returns a pointer to it, which gives a signature whose type has no Lua name.
struct Hidden {};  // never registered

// The member types are chosen for the signatures they yield: a const field is read-only,
// std::optional<std::string> turns into "string?", and a LuaFunction is listed as a callback
// instead of a plain property.
struct Pet {
    virtual ~Pet() = default;
    std::string name;
    const int legs = 4;
    LuaFunction onFed;
    bool Feed(int grams, std::optional<std::string>) { return grams > 0; }
    std::string Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    Hidden* Secret() { return nullptr; }
    static int count;
};
int Pet::count = 0;
struct Cat : Pet {
    std::vector<std::string> toys;
};

std::vector<int> Ages(std::string_view) {
    return {};
}
// A raw Lua function says nothing about its arguments or results, so members wrapped by it need a
// signature in the docs.
int Nothing(lua_State*) {
    return 0;
}

// Plain entries give only a name and a text, and their types come from the C++ declaration or the
// stored value. Doc::Method, Doc::Property and Doc::Indexer also carry a signature, for the
// members that are registered with Nothing.
const LuaApiClassDoc kZooDocs[] = {
    {"Zoo.Pet",
     "A pet.",
     {
         {"New", "Makes a pet."},
         {"Feed", "Feeds the pet."},
         {"name", "Its name."},
         {"legs", "How many legs it has."},
         {"Name", "Its name, through a getter."},
         {"onFed", "Called after a meal."},
         {"count", "How many pets there are."},
         Doc::Method("Meow", "(times: integer)", "Meows."),
         Doc::Property("mood", "string|number", "How it feels."),
         Doc::Indexer("(index: integer) -> Zoo.Pet?", "Its litter."),
         {"MaxLegs", "The most legs a pet has."},
     }},
    {"Zoo.Cat", "A cat.", {{"toys", "Its toys."}}},
    {"Zoo.Keeper",
     "Looks after the pets.",
     {{"Ages", "The ages of a kind."}, {"Codes", "Codes."}, {"Limit", "The limit."}}},
};

// Registers a small zoo with every kind of member, and hands over docs.
void RegisterZoo(lua_State* L, std::span<const LuaApiClassDoc> docs) {
    Registrar r(L);
    r.Docs(docs);
    r.BeginModule("Zoo");
    r.BeginClass<Pet>("Pet");
    r.Constructor<Pet>("New");
    r.Method<&Pet::Feed>("Feed");
    r.Property<&Pet::name>("name");
    r.Property<&Pet::legs>("legs");
    r.Property<&Pet::Name, &Pet::SetName>("Name");
    r.Property<&Pet::onFed>("onFed");
    r.StaticProperty<&Pet::count>("count");
    r.RegFunction("Meow", Nothing);
    r.RegVar("mood", Nothing, nullptr);
    // The indexer has no name of its own; the catalogue lists it as "[]".
    r.RegThis(Nothing, nullptr);
    r.RegConstant("MaxLegs", 8);
    r.EndClass();
    r.BeginClass<Cat, Pet>("Cat");
    r.Property<&Cat::toys>("toys");
    r.EndClass();
    r.BeginStaticClass("Keeper");
    r.Function<&Ages>("Ages");
    // Put straight into the class table, past the registrar.
    lua_pushnumber(L, 3);
    // The class table is on top of the stack until EndClass, so once a value is pushed it sits at
    // -2. Limit goes in before Codes so that the test can tell name order from insertion order.
    lua_setfield(L, -2, "Limit");
    lua_newtable(L);
    lua_setfield(L, -2, "Codes");
    r.EndClass();
    r.EndModule();
}

// Each test gets a fresh state and catalogue, so nothing recorded in one shows up in another.
class LuaApiCatalogueTest : public ::testing::Test {
  protected:
    // Runs fn on the state with the catalogue recording.
    void Record(const std::function<void(lua_State*)>& fn) {
        // Recording lasts for this scope and ends when Record returns, so later script runs are
        // not recorded.
        LuaApiCatalogue::Recording recording(catalogue);
        fn(lua.L());
    }
    const LuaApiClass& Class(const std::string& name) {
        for (const LuaApiClass& c : catalogue.classes())
            if (c.name == name) return c;
        // Throwing ends the test with the missing name in the message, where a null result would
        // have to be checked by each caller.
        throw std::runtime_error("no class " + name);
    }
    LuaState lua;
    LuaApiCatalogue catalogue;
};

TEST_F(LuaApiCatalogueTest, RecordsEachMemberWithItsKindAccessAndTypes) {
    Record([](lua_State* L) { RegisterZoo(L, kZooDocs); });
    using K = LuaApiKind;
    using A = LuaApiAccess;
    // One row per member, with the expected text written as the catalogue prints it. Access is
    // None for whatever is not a property, callback, indexer or class value.
    struct Case {
        const char* owner;
        const char* member;
        K kind;
        A access;
        const char* signature;
    } cases[] = {
        {"Zoo.Pet", "New", K::Constructor, A::None, "() -> Zoo.Pet"},
        {"Zoo.Pet", "Feed", K::Method, A::None, "(integer, string?) -> boolean"},
        {"Zoo.Pet", "name", K::Property, A::ReadWrite, "string"},
        {"Zoo.Pet", "legs", K::Property, A::ReadOnly, "integer"},
        {"Zoo.Pet", "Name", K::Property, A::ReadWrite, "string"},
        {"Zoo.Pet", "onFed", K::Callback, A::ReadWrite, "function"},
        {"Zoo.Pet", "count", K::ClassValue, A::ReadWrite, "integer"},
        {"Zoo.Pet", "Meow", K::Method, A::None, "(times: integer)"},
        {"Zoo.Pet", "mood", K::Property, A::ReadOnly, "string|number"},
        {"Zoo.Pet", "[]", K::Indexer, A::ReadOnly, "(index: integer) -> Zoo.Pet?"},
        {"Zoo.Pet", "MaxLegs", K::Constant, A::None, "integer = 8"},
        {"Zoo.Cat", "toys", K::Property, A::ReadWrite, "string[]"},
        {"Zoo.Keeper", "Ages", K::Function, A::None, "(string) -> integer[]"},
        // Fields in name order, after the registered members.
        {"Zoo.Keeper", "Codes", K::Field, A::None, "table"},
        {"Zoo.Keeper", "Limit", K::Field, A::None, "number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + "." + c.member);
        const LuaApiClass& owner = Class(c.owner);
        auto it = std::find_if(owner.members.begin(), owner.members.end(),
                               [&](const LuaApiMember& m) { return m.name == c.member; });
        // A fatal check, because the lines below dereference the iterator.
        ASSERT_NE(it, owner.members.end());
        // The kind is asked of the catalogue, as it can depend on the docs: Meow is registered as
        // a bare function, and its Doc::Method entry is what makes it a method.
        EXPECT_EQ(catalogue.KindOf(owner, *it), c.kind);
        EXPECT_EQ(it->access, c.access);
        EXPECT_EQ(catalogue.SignatureOf(owner, *it), c.signature);
    }
    // Codes comes before Limit although Limit was stored first, so the fields are sorted by name.
    EXPECT_EQ(Class("Zoo.Keeper").members.back().name, "Limit");

    const LuaApiClass& cat = Class("Zoo.Cat");
    EXPECT_EQ(cat.module, "Zoo");
    EXPECT_EQ(cat.base, "Zoo.Pet");
    EXPECT_EQ(cat.form, LuaApiClass::Form::Class);
    // The registering source file is kept as a path from the project root, and once, however many
    // members it adds.
    EXPECT_EQ(cat.files, std::vector<std::string>{"binding/test/lua_api_catalogue_test.cpp"});
    EXPECT_EQ(Class("Zoo.Keeper").form, LuaApiClass::Form::StaticClass);
    // The baseline for ProblemsNameEachGapAndItsFile: without an added gap, the zoo reports
    // nothing.
    EXPECT_THAT(catalogue.Problems(), ::testing::IsEmpty());

    // Recording leaves what the scripts see as it was.
    lua.DoString("assert(Zoo.Pet.MaxLegs == 8 and Zoo.Keeper.Limit == 3 and Zoo.Pet.New().legs == 4)",
                 "check");
}

TEST_F(LuaApiCatalogueTest, RecordsNothingWithoutARecording) {
    // The same registration as elsewhere, but with no Recording alive: the docs and classes must
    // pass by without a trace in the catalogue.
    RegisterZoo(lua.L(), kZooDocs);
    EXPECT_TRUE(catalogue.classes().empty());
    EXPECT_EQ(LuaApiCatalogue::Current(), nullptr);
    LuaApiCatalogue::Recording recording(catalogue);
    // One recording is already alive here, and a second one is refused instead of replacing it or
    // nesting.
    EXPECT_THROW(LuaApiCatalogue::Recording{catalogue}, std::logic_error);
}

// The class text is null because Zoo.Pet is already described; the entry just adds member
// descriptions. With a text it would count as a second description, which is the gap that
// kCatAgain makes.
const LuaApiClassDoc kGhostMember[] = {{"Zoo.Pet", nullptr, {{"Ghost", "Haunts."}}}};
const LuaApiClassDoc kGhostClass[] = {{"Zoo.Dog", "A dog.", {}}};
const LuaApiClassDoc kPurrPlain[] = {{"Zoo.Pet", nullptr, {{"Purr", "Purrs."}}}};
// The problem lies in the mismatch: temper is registered with RegVar, so a method signature does
// not fit it.
const LuaApiClassDoc kTemperAsMethod[] = {{"Zoo.Pet", nullptr, {Doc::Method("temper", "()", "Its temper.")}}};
// Here the signature is one too many, since Called is bound from a C++ member whose types are
// already known.
const LuaApiClassDoc kCalledWithSignature[] = {
    {"Zoo.Pet", nullptr, {Doc::Method("Called", "() -> string", "Its name.")}}};
// Zoo.Dog is never registered, so the signature refers to a class that scripts cannot have.
const LuaApiClassDoc kHissAtDog[] = {
    {"Zoo.Pet", nullptr, {Doc::Method("Hiss", "(at: Zoo.Dog) -> boolean", "Hisses.")}}};
const LuaApiClassDoc kSecret[] = {{"Zoo.Pet", nullptr, {{"Secret", "A secret."}}}};
const LuaApiClassDoc kCatAgain[] = {{"Zoo.Cat", "A cat again.", {}}};

TEST_F(LuaApiCatalogueTest, ProblemsNameEachGapAndItsFile) {
    const std::string file = "binding/test/lua_api_catalogue_test.cpp: ";
    using Extra = std::function<void(Registrar&)>;
    // Opens Zoo.Pet a second time, so the addition lands on the class that RegisterZoo made. The
    // span is copied into the returned lambda without its elements, which works because the docs
    // arrays live as long as the program.
    auto onPet = [](std::function<void(Registrar&)> add, std::span<const LuaApiClassDoc> docs = {}) -> Extra {
        return [add, docs](Registrar& r) {
            r.Docs(docs);
            r.BeginModule("Zoo");
            r.BeginClass<Pet>("Pet");
            add(r);
            r.EndClass();
            r.EndModule();
        };
    };
    // Each row holds a way to make one gap and the text that has to report it. Expected texts are
    // matched as substrings, so the one for Secret can stop at "<" and leave out how the C++ type
    // is spelled.
    struct Case {
        const char* what;
        Extra extra;
        std::string problem;
    } cases[] = {
        {"a member without a description", onPet([](Registrar& r) { r.Method<&Pet::Name>("Undescribed"); }),
         file + "Zoo.Pet.Undescribed has no description"},
        {"a class without a description",
         [](Registrar& r) {
             // Registered outside a module, so the problem names it as plain Bare.
             r.BeginStaticClass("Bare");
             r.EndClass();
         },
         file + "Bare has no description"},
        {"a description of no registered member", onPet([](Registrar&) {}, kGhostMember),
         file + "the docs describe Zoo.Pet.Ghost, which is not registered"},
        {"a description of no registered class", [](Registrar& r) { r.Docs(kGhostClass); },
         file + "the docs describe Zoo.Dog, which is not registered"},
        {"a hand-written wrapper without a signature",
         onPet([](Registrar& r) { r.RegFunction("Purr", Nothing); }, kPurrPlain),
         file + "Zoo.Pet.Purr has a wrapper of its own"},
        {"a variable described as a method",
         onPet([](Registrar& r) { r.RegVar("temper", Nothing, Nothing); }, kTemperAsMethod),
         file + "Zoo.Pet.temper has a wrapper of its own"},
        {"a declared member given a signature",
         onPet([](Registrar& r) { r.Method<&Pet::Name>("Called"); }, kCalledWithSignature),
         file + "Zoo.Pet.Called takes its types from the code"},
        {"a signature naming an unknown class",
         onPet([](Registrar& r) { r.RegFunction("Hiss", Nothing); }, kHissAtDog),
         file + "Zoo.Pet.Hiss: its signature names Zoo.Dog, which is no Lua type or registered class"},
        {"a type naming an unregistered C++ class",
         onPet([](Registrar& r) { r.Method<&Pet::Secret>("Secret"); }, kSecret),
         file + "Zoo.Pet.Secret names a C++ class that is not registered: () -> <"},
        {"a class described twice", [](Registrar& r) { r.Docs(kCatAgain); },
         file + "Zoo.Cat is described more than once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // State and catalogue are new for each row, as a gap left over from an earlier row would
        // break the check for exactly one problem.
        LuaState state;
        LuaApiCatalogue fresh;
        {
            // The inner scope ends the recording before Problems is asked.
            LuaApiCatalogue::Recording recording(fresh);
            RegisterZoo(state.L(), kZooDocs);
            Registrar r(state.L());
            c.extra(r);
        }
        // Only the gap made here: the rest of the zoo is whole.
        EXPECT_THAT(fresh.Problems(), ::testing::ElementsAre(HasSubstr(c.problem)));
    }
}

TEST_F(LuaApiCatalogueTest, MarkdownShowsEachClassWithItsMembersTable) {
    Record([](lua_State* L) { RegisterZoo(L, kZooDocs); });
    // Fragments are compared instead of the whole text, so a failure points at one piece: the
    // index, a heading, a class introduction or a table row. Links use the class name in lower
    // case without its dot, so Zoo.Pet leads to #zoopet.
    const std::string md = catalogue.Markdown();
    for (const char* line : {
             "- **binding/**: [Zoo.Pet](#zoopet), [Zoo.Cat](#zoocat), [Zoo.Keeper](#zookeeper)\n",
             "\n## binding/\n",
             "\n### Zoo.Cat\n\nClass in module `Zoo`, base [`Zoo.Pet`](#zoopet). Registered in "
             "`binding/test/lua_api_catalogue_test.cpp`.\n\nA cat.\n",
             "\n### Zoo.Keeper\n\nStatic class (class-wide members only) in module `Zoo`.",
             "| Member | Kind | Signature | Description |\n|---|---|---|---|\n| `New` | constructor | `() -> "
             "Zoo.Pet` "
             "| Makes a pet. |\n",
             "| `legs` | property, read-only | `integer` | How many legs it has. |\n",
             // A '|' inside a cell would end it.
             "| `mood` | property, read-only | `string\\|number` | How it feels. |\n",
             "| `MaxLegs` | constant | `integer = 8` | The most legs a pet has. |\n",
         })
        EXPECT_THAT(md, HasSubstr(line));
}

}  // namespace
}  // namespace binding
