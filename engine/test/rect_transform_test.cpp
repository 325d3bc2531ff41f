// A game object made a UI element: its Transform becomes a RectTransform in the same place.
#include "engine/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"

namespace engine {
namespace {

class RectTransformTest : public enginetest::EngineTest {};

TEST_F(RectTransformTest, TheRectTransformTakesThePosePlaceAndChildrenOfTheTransform) {
    GameObject* parent = GameObject::Create("Canvas");
    GameObject* before = GameObject::Create("Before");
    GameObject* element = GameObject::Create("Label");
    GameObject* after = GameObject::Create("After");
    GameObject* child = GameObject::Create("Icon");
    // Makes the sibling order Before 0, Label 1, After 2.
    for (GameObject* o : {before, element, after}) o->transform()->SetParent(parent->transform());
    element->transform()->SetLocalPosition({1, 2, 3});
    element->transform()->SetLocalEulerAngles({0, 90, 0});
    element->transform()->SetLocalScale({2, 2, 2});
    // With false the child keeps its local pose, so its world matrix now depends on the element's
    // position, rotation and scale.
    child->transform()->SetParent(element->transform(), false);
    const Matrix4x4 world = child->transform()->localToWorldMatrix();
    // Taken before the swap to show that the old component is really gone, not changed in place.
    Ref<Transform> old = element->transform();

    RectTransform* rect = element->UseRectTransform();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(old.get(), nullptr) << "handles to the old Transform read as null";
    EXPECT_EQ(element->transform(), rect);
    // A lookup by the base type finds the RectTransform.
    EXPECT_EQ(element->GetComponent<Transform>(), rect);
    EXPECT_EQ(rect->gameObject(), element);
    EXPECT_EQ(rect->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(rect->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(rect->parent(), parent->transform());
    // It keeps the middle place instead of being added at the end.
    EXPECT_EQ(rect->GetSiblingIndex(), 1);
    EXPECT_EQ(child->transform()->parent(), rect);
    EXPECT_EQ(rect->GetChild(0), child->transform());
    // Also covers the rotation, which has no check of its own above.
    EXPECT_EQ(child->transform()->localToWorldMatrix(), world);
    // A second call returns the same component, so pointers to it stay valid.
    EXPECT_EQ(element->UseRectTransform(), rect) << "kept";
    rect->SetParent(nullptr);
    // Only Before and After remain, so the parent's list held the new component and no trace of
    // the old one.
    EXPECT_EQ(parent->transform()->childCount(), 2);
}

}  // namespace
}  // namespace engine
