/*
 * Checks that a handle's equality and hash depend on the address it wraps, and that the shared
 * instance is constructed once, on first access.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "core/containers/obj_handle.h"
#include "core/containers/singleton.h"

namespace {

using core::ObjHandle;

TEST(ObjHandleTest, EqualityAndHashFollowTheWrappedObject) {
    std::string a = "a", b = "a";
    ObjHandle<std::string> h1(&a), h2(&a), other(&b);
    EXPECT_TRUE(h1 == h2);
    EXPECT_TRUE(h1.Equals(h2));
    EXPECT_TRUE(h1.Equals(&h2));
    EXPECT_EQ(h1.GetHashCode(), h2.GetHashCode());
    EXPECT_TRUE(h1 != other);  // equal contents, different objects

    std::unordered_set<ObjHandle<std::string>> set{h1, h2, other};
    // h1 and h2 wrap the same address, so they collapse into one entry; other adds the second
    // although its text is equal.
    EXPECT_EQ(set.size(), 2u);

    // Only a handle of exactly this type can be equal.
    EXPECT_FALSE(h1.Equals(static_cast<const ObjHandle<std::string>*>(nullptr)));
    // A raw pointer to the wrapped string is not a handle, so the template overload answers false
    // without comparing addresses.
    EXPECT_FALSE(h1.Equals(&a));
    ObjHandle<const std::string> constHandle(&a);
    EXPECT_FALSE(h1.Equals(&constHandle));
}

TEST(ObjHandleTest, ReleaseMakesTheHandleNull) {
    std::string a = "kept";
    ObjHandle<std::string> h(&a);
    EXPECT_TRUE(h.IsValid());
    EXPECT_FALSE(h == ObjHandle<std::string>::Null());
    h.Release();
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(h.handle(), nullptr);
    EXPECT_TRUE(h == ObjHandle<std::string>::Null());
    EXPECT_EQ(a, "kept");
    EXPECT_EQ(&ObjHandle<std::string>::Null(), &ObjHandle<std::string>::Null());
}

struct Counted {
    static inline int made = 0;
    Counted() { ++made; }
};

TEST(SingletonTest, CreatedOnceOnFirstAccess) {
    // Holds only while nothing in the program touches the instance or constructs a Counted before
    // this line.
    EXPECT_EQ(Counted::made, 0);
    Counted& first = core::Singleton<Counted>::Instance();
    EXPECT_EQ(&first, &core::Singleton<Counted>::Instance());
    EXPECT_EQ(Counted::made, 1);
}

}  // namespace
