/*
 * Registers a small module of two classes through hand-written wrappers and drives it from Lua,
 * then tests the pieces beneath it on bare states: value conversion, references to Lua values and
 * bridges from Lua functions to C++ callables. The wrappers read their arguments from the stack,
 * push their results and return how many they pushed. Many checks are asserts inside the scripts,
 * so a failed one surfaces through DoString.
 */
#include "binding/lua_registrar.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "binding/delegate_factory.h"
#include "binding/lua_state.h"
#include "binding/test/fake_reader.h"

namespace binding {
namespace {

struct Animal {
    virtual ~Animal() = default;
    std::string name = "animal";
    static int population;
};
int Animal::population = 3;
struct Padding {
    virtual ~Padding() = default;
    int pad = 0;
};
// Multiple inheritance puts the Animal part at an offset, so casts must adjust the pointer.
struct Dog : Padding, Animal {
    int barks = 0;
};

int AnimalGetName(lua_State* L) {
    Push(L, Check<Animal*>(L, 1)->name);
    return 1;
}
int AnimalSetName(lua_State* L) {
    Check<Animal*>(L, 1)->name = Check<std::string>(L, 2);
    return 0;
}
int AnimalRename(lua_State* L) {
    Animal* a = Check<Animal*>(L, 1);
    a->name = Check<std::string>(L, 2);
    return 0;
}
int GetPopulation(lua_State* L) {
    Push(L, Animal::population);
    return 1;
}
// A class-wide setter gets no object, so the new value is at index 1; AnimalSetName finds its
// value at 2, after the object.
int SetPopulation(lua_State* L) {
    Animal::population = Check<int>(L, 1);
    return 0;
}
// The limit is tested before the increment, so the third call throws and barks stays 2. The script
// expects the C++ exception to arrive as a Lua error that pcall can catch.
int DogBark(lua_State* L) {
    Dog* d = Check<Dog*>(L, 1);
    if (d->barks >= 2) throw std::runtime_error("too many barks");
    Push(L, ++d->barks);
    return 1;
}
// Pushing a shared_ptr gives the scripts a share in the Dog, which otherwise would die when this
// function returns.
int NewDog(lua_State* L) {
    Push(L, std::make_shared<Dog>());
    return 1;
}
// Returns the number given at registration, 7 for "Hot", so one C function can tell which entry it
// runs for.
int Id(lua_State* L) {
    lua_pushnumber(L, Registrar::RunningId(L));
    return 1;
}
// The key is at index 2, after the object: d[5] gives "item5". A text key such as "missing" would
// raise in luaL_checknumber, yet the script expects nil for it, so such keys must not get here.
int IndexGet(lua_State* L) {
    lua_pushfstring(L, "item%d", static_cast<int>(luaL_checknumber(L, 2)));
    return 1;
}
int OpenExtra(lua_State* L) {
    lua_newtable(L);
    lua_pushstring(L, "extra");
    lua_setfield(L, -2, "name");
    return 1;
}

// The reader is declared before the state, so it is built first and destroyed last.
class RegistrarTest : public ::testing::Test {
  protected:
    // Begin and End calls pair up and nest, and Animal is registered before Dog names it as its
    // base.
    void SetUp() override {
        Registrar r(s.L());
        r.BeginModule("Zoo");
        r.BeginClass<Animal>("Animal");
        r.RegVar("name", AnimalGetName, AnimalSetName);
        r.RegFunction("Rename", AnimalRename);
        r.RegStaticVar("population", GetPopulation, SetPopulation);
        r.RegConstant("LEGS", 4);
        r.EndClass();
        r.BeginClass<Dog, Animal>("Dog");
        r.RegFunction("Bark", DogBark);
        r.RegFunction("New", NewDog);
        r.RegFunction("Hot", Id, 7);
        r.RegThis(IndexGet, nullptr);
        r.EndClass();
        r.EndModule();
        r.BeginPreLoad();
        r.AddPreLoad("zoo.extra", OpenExtra);
        r.EndPreLoad();
    }
    testing::FakeReader reader;
    LuaState s;
};

TEST_F(RegistrarTest, ClassesMembersAndInheritance) {
    // Registration has to leave the stack as it found it.
    EXPECT_EQ(lua_gettop(s.L()), 0);
    // The variable is static and the script below leaves it at 9, so it is set again for a
    // repeated run in the same process.
    Animal::population = 3;
    s.DoString(
        "local d = Zoo.Dog.New()\n"
        "assert(d.name == 'animal')\n"                // base getter through the derived class
        "d.name = 'rex'; assert(d.name == 'rex')\n"   // base setter
        "d:Rename('max'); assert(d.name == 'max')\n"  // base method
        "assert(d:Bark() == 1 and d:Bark() == 2)\n"
        "assert(Zoo.Animal.population == 3 and d.population == 3)\n"
        "Zoo.Dog.population = 9\n"  // class-wide setter through the derived class
        "assert(Zoo.Dog.LEGS == 4 and d.LEGS == 4)\n"
        "assert(d[5] == 'item5')\n"
        "assert(d.missing == nil)\n"
        "assert(not pcall(function() d.unknown = 1 end))\n"
        "assert(Zoo.Dog.Hot() == 7 and require('zoo.extra').name == 'extra')\n"
        "local ok, err = pcall(d.Bark, d)\n"
        "assert(not ok and err:find('too many barks'))\n"
        "local ok2, err2 = pcall(Zoo.Animal.Rename, 5, 'x')\n"
        "assert(not ok2 and err2:find('Zoo.Animal expected, got number'), err2)\n",
        "t");
    // The write through Zoo.Dog reached the C++ variable of the base class instead of staying as a
    // plain key in Dog's table.
    EXPECT_EQ(Animal::population, 9);
}

TEST_F(RegistrarTest, ObjectsKeepIdentityOwnershipAndLifetime) {
    lua_State* L = s.L();
    auto dog = std::make_shared<Dog>();
    Animal* asAnimal = dog.get();
    // Guards the premise: with equal addresses, the Animal read below would pass even without a
    // pointer adjustment.
    ASSERT_NE(static_cast<void*>(asAnimal), static_cast<void*>(dog.get()));

    // Same object twice: one userdata, equal in Lua; the base view reads back through the class chain.
    PushObject(L, dog);
    PushObject(L, dog);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(ToObject<Animal>(L, -1), asAnimal);
    EXPECT_EQ(ToObject<Dog>(L, -1), dog.get());
    lua_settop(L, 0);

    // The scripts' reference keeps a shared object alive until collected.
    std::weak_ptr<Dog> weak = dog;
    // Once dog is reset, the userdata held by the global is the sole owner, which the weak_ptr
    // observes without adding a share.
    PushObject(L, dog);
    lua_setglobal(L, "kept");
    dog.reset();
    s.Collect();
    EXPECT_FALSE(weak.expired());
    s.DoString("kept = nil", "t");
    // Clearing the global only drops the reference; the Dog dies when the userdata is collected,
    // so the check needs this call first.
    s.Collect();
    EXPECT_TRUE(weak.expired());

    // A watched object reads as nil once gone.
    auto engineObject = std::make_shared<Dog>();
    // Watching takes no ownership: the reset below destroys the Dog while the global still holds
    // its userdata, and Bark must then raise.
    PushWatched(L, engineObject);
    lua_setglobal(L, "watched");
    engineObject.reset();
    s.DoString("local ok = pcall(Zoo.Dog.Bark, watched); assert(not ok)", "t");
    lua_getglobal(L, "watched");
    EXPECT_EQ(ToObject<Dog>(L, -1), nullptr);
    lua_settop(L, 0);

    // Wrong class and foreign userdata are no object of the class.
    Animal plain;
    // A raw pointer to a local object; it is an Animal but no Dog, so reading it as Dog gives
    // null.
    PushObject(L, &plain);
    EXPECT_EQ(ToObject<Dog>(L, -1), nullptr);
    lua_newuserdata(L, 8);
    EXPECT_EQ(ToObjectBox(L, -1), nullptr);
    lua_settop(L, 0);
}

TEST(StackValues, RoundTripsAndRefusals) {
    testing::FakeReader reader;
    LuaState s;
    lua_State* L = s.L();
    Push(L, true);
    EXPECT_EQ(Read<bool>(L, -1), true);
    // A boolean is not converted to 0 or 1; a refused read gives nullopt and raises nothing.
    EXPECT_EQ(Read<int>(L, -1), std::nullopt);
    Push(L, std::string("a\0b", 3));
    EXPECT_EQ(Read<std::string>(L, -1)->size(), 3u);
    EXPECT_EQ(Read<std::vector<std::uint8_t>>(L, -1)->at(2), 'b');
    Push(L, std::vector<int>{4, 5, 6});
    EXPECT_EQ(Read<std::vector<int>>(L, -1), (std::vector<int>{4, 5, 6}));
    // Fractions are cut toward zero, so -2.9 gives -2. One past the largest int32, 2147483648, is
    // refused instead of wrapping, as is NaN.
    struct Num {
        double in;
        std::optional<std::int32_t> out;
    } nums[] = {{2.9, 2},
                {-2.9, -2},
                {2147483647.0, 2147483647},
                {2147483648.0, std::nullopt},
                {-1e300, std::nullopt},
                {0.0 / 0.0, std::nullopt}};
    for (const auto& n : nums) {
        lua_pushnumber(L, n.in);
        EXPECT_EQ(Read<std::int32_t>(L, -1), n.out) << n.in;
        lua_pop(L, 1);
    }
    lua_pushnumber(L, 1e30);
    EXPECT_EQ(Read<std::int64_t>(L, -1), std::nullopt);
    lua_pushnil(L);
    // Two levels of optional: the outer one says the read succeeded, the inner one is empty
    // because the value was nil.
    auto nil = Read<std::optional<int>>(L, -1);
    ASSERT_TRUE(nil.has_value());
    EXPECT_FALSE(nil->has_value());
    lua_settop(L, 0);

    // Object: every kind goes through and back.
    Object values[] = {Object(), Object(true), Object(2.5), Object("text")};
    for (const Object& v : values) {
        Push(L, v);
        Object back = *Read<Object>(L, -1);
        // Compares which alternative the variant holds, not the value inside it.
        EXPECT_EQ(back.value().index(), v.value().index());
        lua_pop(L, 1);
    }
}

TEST(LuaRefs, FunctionsTablesAndRelease) {
    testing::FakeReader reader;
    // Declared outside the block so that it outlives the state it will refer to.
    LuaFunction keptAfterClose;
    {
        LuaState s;
        s.DoString("function add(a, b) return a + b end; T = { name = 'n', f = add }", "t");
        lua_getglobal(s.L(), "T");
        LuaTable t = *Read<LuaTable>(s.L(), -1);
        // The table handle keeps its own reference, so it stays usable after the stack slot is
        // popped.
        lua_pop(s.L(), 1);
        EXPECT_EQ(t.Get<std::string>("name"), "n");
        EXPECT_EQ(t.Get<std::string>("none"), std::nullopt);
        auto f = t.Get<LuaFunction>("f");
        // The first test is for a value that was read, the second for a handle that is not empty.
        ASSERT_TRUE(f && *f);
        EXPECT_EQ(f->Invoke<int>(2, 3), 5);
        // Adding "x" to 1 fails inside Lua and comes out as a LuaError; the next check shows that
        // the failed call left nothing on the stack.
        EXPECT_THROW(f->Invoke<int>(std::string("x"), 1), LuaError);
        EXPECT_EQ(lua_gettop(s.L()), 0);

        keptAfterClose = *f;
    }
    // The state is gone: the handle is empty and calling does nothing.
    EXPECT_FALSE(keptAfterClose);
    EXPECT_NO_THROW(keptAfterClose.Call(1));
}

TEST(LuaRefsThreaded, ReleaseOffTheMainThreadIsQueued) {
    testing::FakeReader reader;
    LuaState s;
    // A value whose finalizer tells when the registry let it go.
    s.DoString("p = newproxy(true); getmetatable(p).__gc = function() freed = true end", "t");
    lua_getglobal(s.L(), "p");
    LuaRef ref = LuaRef::FromStack(s.L(), -1);
    lua_pop(s.L(), 1);
    s.DoString("p = nil", "t");
    // The reference is moved into the thread, so no copy stays behind to keep the value alive.
    // Joining before the collection makes sure the release has already been queued.
    std::thread t([moved = std::move(ref)]() mutable { moved.Release(); });
    t.join();
    s.Collect();
    EXPECT_FALSE(s.GlobalIsTrue("freed")) << "released off the main thread: queued, still referenced";
    // Draining the queue on the main thread drops the registry's reference, so the next collection
    // can run the finalizer.
    s.ReleasePending();
    s.Collect();
    EXPECT_TRUE(s.GlobalIsTrue("freed"));

    // Inside the collection window the main thread queues too.
    s.DoString("q = newproxy(true); getmetatable(q).__gc = function() freedQ = true end", "t");
    lua_getglobal(s.L(), "q");
    LuaRef q = LuaRef::FromStack(s.L(), -1);
    lua_pop(s.L(), 1);
    s.DoString("q = nil", "t");
    s.SetCollectionWindow(true);
    q.Release();
    s.Collect();  // (only the test touches the state here)
    EXPECT_FALSE(s.GlobalIsTrue("freedQ"));
    s.SetCollectionWindow(false);  // closing the window releases what was queued
    s.Collect();
    EXPECT_TRUE(s.GlobalIsTrue("freedQ"));
}

TEST(Delegates, BridgesMakeCallablesFromLuaFunctions) {
    testing::FakeReader reader;
    LuaState s;
    // Registrations are shared by the whole process, so the test clears them here and again at its
    // end.
    DelegateFactory::Clear();
    s.DoString("function twice(x) return x * 2 end", "t");
    lua_getglobal(s.L(), "twice");
    LuaFunction fn = LuaFunction::FromStack(s.L(), -1);
    lua_pop(s.L(), 1);
    // No bridge is registered for this signature yet, so creating one throws; after Register the
    // same call succeeds.
    EXPECT_THROW(DelegateFactory::Create<int(int)>(fn), LuaError);
    DelegateFactory::Register<int(int)>("System.Func<int,int>");
    auto f = DelegateFactory::Create<int(int)>(fn);
    EXPECT_EQ(f(21), 42);
    // The callable still leads back to the Lua function it was made from.
    ASSERT_NE(SourceOf(f), nullptr);
    EXPECT_TRUE(*SourceOf(f) == fn);
    // An empty function gives an empty callable, not an exception, even with the bridge
    // registered.
    EXPECT_FALSE(DelegateFactory::Create<int(int)>(LuaFunction()));
    DelegateFactory::Clear();
    EXPECT_FALSE(DelegateFactory::Has<int(int)>());
}

}  // namespace
}  // namespace binding
