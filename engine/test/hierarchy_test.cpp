// Hierarchy walks: the components of a type below an object, depth first in sibling order, with
// inactive subtrees left out unless asked for.
#include "engine/hierarchy.h"

#include <gtest/gtest.h>

#include "engine/test/engine_fixture.h"

namespace enginetest {
namespace {

using namespace engine;

struct Tag : Component {};
struct Other : Component {};

class HierarchyTest : public EngineTest {};

std::vector<std::string> Names(const std::vector<Tag*>& tags) {
    std::vector<std::string> out;
    for (Tag* t : tags) out.push_back(t->gameObject()->name());
    return out;
}

TEST_F(HierarchyTest, ComponentsInChildrenComeDepthFirstInSiblingOrder) {
    GameObject* root = GameObject::Create("Root");
    auto child = [](const char* name, GameObject* parent) {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetParent(parent->transform());
        return o;
    };
    GameObject* a = child("A", root);
    GameObject* a1 = child("A1", a);
    GameObject* b = child("B", root);
    GameObject* b1 = child("B1", b);
    GameObject* c = child("C", root);
    for (GameObject* o : {c, b1, a1, root, b}) o->AddComponent<Tag>();
    a->AddComponent<Other>();
    root->AddComponent<Tag>();  // a second on the same object comes right after the first
    b1->GetComponent<Tag>()->SetEnabled(false);

    EXPECT_EQ(Names(GetComponentsInChildren<Tag>(*root)),
              (std::vector<std::string>{"Root", "Root", "A1", "B", "B1", "C"}));
    b->SetActive(false);
    EXPECT_EQ(Names(GetComponentsInChildren<Tag>(*root)),
              (std::vector<std::string>{"Root", "Root", "A1", "C"}));
    EXPECT_EQ(Names(GetComponentsInChildren<Tag>(*root, true)),
              (std::vector<std::string>{"Root", "Root", "A1", "B", "B1", "C"}));
    EXPECT_TRUE(GetComponentsInChildren<Tag>(*b).empty()) << "an inactive start finds nothing";
    EXPECT_EQ(GetComponentsInChildren<Other>(*root).size(), 1u);
}

}  // namespace
}  // namespace enginetest
