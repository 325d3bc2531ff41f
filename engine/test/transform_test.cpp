/*
 * Checks the transform tree: world poses, reparenting, activation, destruction, sibling order,
 * paths, scene changes and layers. Make builds objects at a local pose under an optional parent,
 * and the tests compare the tree's answers with glm's matrices or with lists worked out by hand.
 * Poses, parents and active states change at once, while destruction, scene loads and Update calls
 * need a Frame(). Probe records enable and disable calls in a static list that SetUp clears.
 */
#include "engine/transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/layer_mask.h"
#include "engine/rect_transform.h"
#include "engine/scene_manager.h"
#include "engine/test/engine_fixture.h"

namespace {

using engine::GameObject;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using enginetest::EngineTest;

// Compares each component within eps, since composed rotations and scales pick up rounding errors.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Elements are read as (row, column), and a failure names the one that differs.
void ExpectNear(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a(r, c), b(r, c), eps) << "row " << r << " column " << c;
}

// Same rotation: q and -q both count.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    // The dot of two unit quaternions is the cosine of half the angle between their rotations, so
    // an absolute value of 1 means no turn is left between them.
    EXPECT_NEAR(std::abs(Quaternion::Dot(a, b)), 1.0f, 1e-5f);
}

// Logs its enable state changes and counts its frames.
class Probe : public engine::Component {
  public:
    void OnEnable() override { events.push_back(name() + ":enable"); }
    void OnDisable() override { events.push_back(name() + ":disable"); }
    void Update() override { ++updates; }
    int updates = 0;
    // Static, so the events can still be read after the component that wrote them is destroyed.
    static inline std::vector<std::string> events;
};

class TransformTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Probe::events.clear();
    }
    // An object at a pose, below a parent when one is given (its pose then is local).
    GameObject* Make(const std::string& name, Vector3 p = {}, Quaternion r = {}, Vector3 s = Vector3::one(),
                     GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        // False leaves the world pose out of it: the three setters below write the whole local
        // pose anyway.
        if (parent) go->transform()->SetParent(parent->transform(), false);
        go->transform()->SetLocalPosition(p);
        go->transform()->SetLocalRotation(r);
        go->transform()->SetLocalScale(s);
        return go;
    }
};

TEST_F(TransformTest, WorldPoseComposesTheParentChainAsGlmDoes) {
    // Both rotations turn about all three axes, so multiplying parent and child in the wrong order
    // would give a visibly different pose.
    const Quaternion pr = Quaternion::Euler(10, 70, -20);
    const Quaternion cr = Quaternion::Euler(-35, 5, 60);
    GameObject* parent = Make("Parent", {1, 2, 3}, pr, {2, 2, 2});
    GameObject* child = Make("Child", {0.5f, -1, 4}, cr, {1, 3, 0.5f}, parent);
    Transform* t = child->transform();

    // Oracle: glm's own translate × rotate × scale, parent first.
    auto trs = [](Vector3 p, Quaternion r, Vector3 s) {
        return glm::translate(glm::mat4(1), p.glm()) * glm::mat4_cast(r.glm()) *
               glm::scale(glm::mat4(1), s.glm());
    };
    const glm::mat4 expected = trs({1, 2, 3}, pr, {2, 2, 2}) * trs({0.5f, -1, 4}, cr, {1, 3, 0.5f});
    ExpectNear(t->localToWorldMatrix(), Matrix4x4(expected));
    ExpectNear(t->worldToLocalMatrix(), Matrix4x4(glm::inverse(expected)));
    // glm stores matrices by column, so expected[3] is the fourth column, which holds the
    // translation.
    ExpectNear(t->position(), Vector3(glm::vec3(expected[3])));
    ExpectSameRotation(t->rotation(), pr * cr);
    // Uniform parent scale: no skew, so the lossy scale is exact.
    ExpectNear(t->lossyScale(), {2, 6, 1});
    // There and back through the full chain must give the point again, which ties the two
    // directions to each other.
    ExpectNear(t->InverseTransformPoint(t->TransformPoint({3, -2, 1})), {3, -2, 1});
    ExpectNear(t->forward(), (pr * cr) * Vector3::forward());

    // Setting the world pose under a parent lands exactly there.
    t->SetPosition({-4, 5, 6});
    // Turning the object after placing it must not move it; the position is checked again below
    // for that reason.
    t->SetRotation(Quaternion::Euler(0, 90, 0));
    ExpectNear(t->position(), {-4, 5, 6});
    ExpectSameRotation(t->rotation(), Quaternion::Euler(0, 90, 0));
    ExpectNear(t->localToWorldMatrix().GetPosition(), {-4, 5, 6});
}

TEST_F(TransformTest, SetParentKeepsOrMovesTheWorldPose) {
    struct Case {
        const char* what;
        bool toRoot;
        bool worldPositionStays;
    };
    const Case cases[] = {
        {"under a new parent, keeping the world pose", false, true},
        {"under a new parent, keeping the local pose", false, false},
        {"to the root, keeping the world pose", true, true},
        {"to the root, keeping the local pose", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both parents are scaled evenly on all axes. An uneven scale above a rotated child could
        // skew it, and then no local position, rotation and scale would reproduce the old world
        // matrix.
        GameObject* oldParent = Make("Old", {3, 0, -1}, Quaternion::Euler(0, 45, 0), {2, 2, 2});
        GameObject* newParent = Make("New", {-2, 4, 1}, Quaternion::Euler(30, -60, 10), {0.5f, 0.5f, 0.5f});
        GameObject* child = Make("Child", {1, 1, 1}, Quaternion::Euler(15, 25, 35), {1, 2, 3}, oldParent);
        Transform* t = child->transform();
        // Taken before the move, because one of the two must come out unchanged: the world matrix
        // when the world pose stays, the local values when it does not.
        const Matrix4x4 worldBefore = t->localToWorldMatrix();
        const Vector3 localPos = t->localPosition(), localScale = t->localScale();
        const Quaternion localRot = t->localRotation();

        Transform* target = c.toRoot ? nullptr : newParent->transform();
        t->SetParent(target, c.worldPositionStays);

        EXPECT_EQ(t->parent(), target);
        // The old parent must let go of the child in all four cases, the moves to the root
        // included.
        EXPECT_EQ(oldParent->transform()->childCount(), 0);
        if (target) {
            EXPECT_EQ(target->GetChild(0), t);
        }
        if (c.worldPositionStays) {
            ExpectNear(t->localToWorldMatrix(), worldBefore);
        } else {
            // Compared exactly, without a tolerance: in this mode the local values are left as
            // they are and not worked out anew.
            EXPECT_EQ(t->localPosition(), localPos);
            EXPECT_EQ(t->localRotation(), localRot);
            EXPECT_EQ(t->localScale(), localScale);
            // The local pose now counts from the new parent, so the world matrix is the parent's
            // times the local one, or the local one alone at the root.
            const Matrix4x4 local = Matrix4x4::TRS(localPos, localRot, localScale);
            ExpectNear(t->localToWorldMatrix(), target ? target->localToWorldMatrix() * local : local);
        }
        engine::Destroy(oldParent);
        engine::Destroy(newParent);
        engine::Destroy(child);
        // Destroyed objects go in the frame, so each case starts without those of the one before.
        Frame();
    }
}

TEST_F(TransformTest, ACycleIsRefusedAndLeavesTheHierarchyAlone) {
    GameObject* a = Make("A");
    GameObject* b = Make("B", {}, {}, Vector3::one(), a);
    GameObject* c = Make("C", {}, {}, Vector3::one(), b);
    // The chain is A, B, C. Putting A under C would close a loop, and putting A under itself is
    // the shortest loop there is; each is refused with an error, which makes the 2 counted below.
    a->transform()->SetParent(c->transform());
    a->transform()->SetParent(a->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    // Walking up from C must still end at A; with a loop in place there would be no root to reach.
    EXPECT_EQ(c->transform()->root(), a->transform());
    EXPECT_EQ(Messages(engine::LogType::Error).size(), 2u);
}

TEST_F(TransformTest, ActiveInHierarchyFollowsEveryAncestor) {
    GameObject* root = Make("Root");
    GameObject* mid = Make("Mid", {}, {}, Vector3::one(), root);
    GameObject* leaf = Make("Leaf", {}, {}, Vector3::one(), mid);
    Probe* probe = leaf->AddComponent<Probe>();
    Frame();
    EXPECT_EQ(probe->updates, 1);

    root->SetActive(false);
    // activeSelf is the object's own switch and stays as set; activeInHierarchy also needs every
    // ancestor's switch to be on.
    EXPECT_TRUE(leaf->activeSelf());
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_FALSE(probe->isActiveAndEnabled());
    Frame();
    EXPECT_EQ(probe->updates, 1) << "no frame callbacks below an inactive ancestor";

    // Switched off while root is off too, so leaf's state does not change and no event is logged.
    // Root coming back on changes nothing for leaf either, as mid still blocks it; only mid's
    // return enables the probe.
    mid->SetActive(false);
    root->SetActive(true);
    EXPECT_FALSE(leaf->activeInHierarchy()) << "mid is still inactive";
    mid->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());

    // Moving under an inactive object disables, moving out enables again.
    GameObject* off = Make("Off");
    off->SetActive(false);
    // No frame passes between the two moves, yet both a disable and an enable are logged, so the
    // calls come from within SetParent.
    leaf->transform()->SetParent(off->transform());
    leaf->transform()->SetParent(nullptr);
    Frame();
    // One update from the first frame and one from this last one; the frame below the inactive
    // root added none.
    EXPECT_EQ(probe->updates, 2);
    EXPECT_EQ(Probe::events, (std::vector<std::string>{"Leaf:enable", "Leaf:disable", "Leaf:enable",
                                                       "Leaf:disable", "Leaf:enable"}));
}

TEST_F(TransformTest, DestroyingAnObjectTakesItsChildren) {
    GameObject* root = Make("Root");
    // Refs and not plain pointers, because both are asked after their objects are gone.
    engine::Ref<GameObject> child(Make("Child", {}, {}, Vector3::one(), root));
    engine::Ref<GameObject> grandchild(Make("Grandchild", {}, {}, Vector3::one(), child.get()));
    grandchild->AddComponent<Probe>();
    GameObject* other = Make("Other");

    // Refused with an error, since an object cannot be without its transform; child must outlive
    // the frame.
    engine::Destroy(child->transform());
    Frame();
    EXPECT_TRUE(child) << "a transform cannot be destroyed alone";
    EXPECT_EQ(Messages(engine::LogType::Error).size(), 1u);

    engine::Destroy(child.get());
    Frame();
    EXPECT_FALSE(child);
    EXPECT_FALSE(grandchild);
    // The grandchild's probe gets its OnDisable on the way out, though only the object above it
    // was named for destruction.
    EXPECT_EQ(Probe::events, (std::vector<std::string>{"Grandchild:enable", "Grandchild:disable"}));
    EXPECT_EQ(root->transform()->childCount(), 0);
    EXPECT_EQ(other->transform()->childCount(), 0);
}

// Children that leave from the front (as when their parent's teardown takes them, or they are
// destroyed or moved first to last) leave the others in order, and every way of reading them agrees.
TEST_F(TransformTest, ChildrenLeavingFromTheFrontKeepTheOthersInOrder) {
    GameObject* parent = Make("Parent");
    std::vector<GameObject*> kids;
    for (const char* name : {"k0", "k1", "k2", "k3", "k4"})
        kids.push_back(Make(name, {}, {}, Vector3::one(), parent));
    // Reads the children three ways and checks that they agree: the children() range, GetChild by
    // index, and each child's own GetSiblingIndex. The index just past the end must give null. It
    // asks for the parent's transform anew each time, so it still works after that is replaced.
    auto names = [&] {
        std::vector<std::string> out;
        for (Transform* child : parent->transform()->children()) out.push_back(child->gameObject()->name());
        for (int i = 0; i < parent->transform()->childCount(); ++i) {
            EXPECT_EQ(parent->transform()->GetChild(i)->GetSiblingIndex(), i);
            EXPECT_EQ(parent->transform()->GetChild(i)->gameObject()->name(), out[i]);
        }
        EXPECT_EQ(parent->transform()->GetChild(parent->transform()->childCount()), nullptr);
        return out;
    };
    // From k0 to k4, destroying k0 leaves k1, k2, k3, k4. Moving k1 to the root leaves k2, k3, k4,
    // and sending k2 to the end gives k3, k4, k2.
    engine::Destroy(kids[0]);
    Frame();
    kids[1]->transform()->SetParent(nullptr);
    kids[2]->transform()->SetAsLastSibling();
    EXPECT_EQ(names(), (std::vector<std::string>{"k3", "k4", "k2"}));
    GameObject* late = Make("k5", {}, {}, Vector3::one(), parent);
    // Leaves from the middle this time: k3, k4, k2, k5 becomes k3, k2, k5.
    engine::Destroy(kids[4]);
    Frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"k3", "k2", "k5"}));
    EXPECT_EQ(parent->transform()->Find("k5"), late->transform());
    // The parent now answers with a RectTransform. The children must carry over in the same order,
    // and their parent links must lead to the new transform, not the former one.
    auto* rect = parent->UseRectTransform();
    EXPECT_EQ(names(), (std::vector<std::string>{"k3", "k2", "k5"}));
    EXPECT_EQ(late->transform()->parent(), static_cast<Transform*>(rect));
    engine::Destroy(parent);
    Frame();
    EXPECT_EQ(GameObject::Find("k3"), nullptr);
    EXPECT_EQ(GameObject::Find("k1"), kids[1]) << "it had left before";
}

TEST_F(TransformTest, PathsAndFindByPath) {
    GameObject* root = Make("Player");
    // Two siblings share a name and only the second has a Hand, so a path search that settled for
    // the first Arm would miss it.
    GameObject* arm1 = Make("Arm", {}, {}, Vector3::one(), root);
    GameObject* arm2 = Make("Arm", {}, {}, Vector3::one(), root);
    GameObject* hand = Make("Hand", {}, {}, Vector3::one(), arm2);
    GameObject::Create("Hand");  // a root of the same name

    EXPECT_EQ(hand->transform()->path(), "Player/Arm/Hand");
    EXPECT_EQ(root->transform()->Find("Arm"), arm1->transform());
    EXPECT_EQ(root->transform()->Find("Arm/Hand"), hand->transform()) << "the second Arm holds the Hand";
    EXPECT_EQ(root->transform()->Find(""), root->transform());
    EXPECT_EQ(root->transform()->Find("Hand"), nullptr) << "only direct children at each step";
    EXPECT_EQ(root->transform()->Find("Arm/Foot"), nullptr);
    EXPECT_EQ(GameObject::Find("Player/Arm/Hand"), hand);
    EXPECT_EQ(GameObject::Find("/Player/Arm/Hand"), hand);
    EXPECT_EQ(GameObject::Find("Arm/Hand"), nullptr) << "a path starts at a root";
    // The nested Hand was made before the root of that name, and being a root gives the other one
    // no precedence.
    EXPECT_EQ(GameObject::Find("Hand"), hand) << "a plain name finds the first of that name, at any depth";
    EXPECT_EQ(arm2->transform()->GetSiblingIndex(), 1);
    // With arm1 sent to the end, arm2 moves up from index 1 to 0.
    arm1->transform()->SetAsLastSibling();
    EXPECT_EQ(arm2->transform()->GetSiblingIndex(), 0);
    // The transform counts as a component and can be asked for like the others.
    EXPECT_EQ(hand->GetComponent<Transform>(), hand->transform());
    EXPECT_EQ(hand->AddComponent<Probe>()->transform(), hand->transform());
}

// A chain deeper than the call stack could walk a level at a time: its world poses, paths, activation
// and reparenting all reach every level.
TEST_F(TransformTest, AChainDeeperThanTheCallStackIsWalkedWhole) {
    constexpr int kDepth = 200000;
    // A float holds whole numbers exactly up to 2^24, about 16.7 million, so adding 1 per level up
    // to 200000 loses nothing and the small tolerance of ExpectNear is enough.
    constexpr float kEnd = kDepth;  // the leaf's x: one step a level
    GameObject* root = Make("o", {1, 0, 0});
    GameObject* leaf = root;
    // Root is the first level, so the loop adds 199999 more, each one step along x from its
    // parent.
    for (int i = 1; i < kDepth; ++i) leaf = Make("o", {1, 0, 0}, {}, Vector3::one(), leaf);
    leaf->SetName("leaf");
    leaf->AddComponent<Probe>();

    ExpectNear(leaf->transform()->position(), {kEnd, 0, 0});
    ExpectSameRotation(leaf->transform()->rotation(), Quaternion());
    // The 199999 objects above the leaf give "o/" each, 399998 characters, and "leaf" adds 4:
    // 400002, which is 2 * 200000 + 2.
    EXPECT_EQ(leaf->transform()->path().size(), 2u * kDepth + 2) << "o/o/.../leaf";
    EXPECT_TRUE(leaf->transform()->path().ends_with("o/leaf"));

    root->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_EQ(Probe::events, (std::vector<std::string>{"leaf:enable", "leaf:disable", "leaf:enable"}));

    // By default the world pose stays, so the leaf's local position has to take in the whole
    // chain's 200000 steps.
    leaf->transform()->SetParent(nullptr);
    ExpectNear(leaf->transform()->localPosition(), {kEnd, 0, 0});
    // Allowed only because the leaf was detached first; while it still hung below root, this would
    // close a loop and be refused.
    root->transform()->SetParent(leaf->transform());
    EXPECT_EQ(root->transform()->parent(), leaf->transform());
    ExpectNear(root->transform()->position(), {1, 0, 0});  // the world pose stays
}

TEST_F(TransformTest, ChildrenFollowTheirRootAcrossSceneLoads) {
    engine::SceneManager::RegisterScene({"town", {{"npc", {}}}});
    GameObject* keeper = Make("Keeper");
    engine::DontDestroyOnLoad(keeper);
    engine::Ref<GameObject> kept(Make("Kept"));
    // Kept was never marked itself. It takes on the keeper's scene handle as soon as it is moved,
    // before any load.
    kept->transform()->SetParent(keeper->transform());
    EXPECT_EQ(kept->sceneHandle(), engine::Scene::kDontDestroyOnLoad);
    engine::Ref<GameObject> dropped(Make("Dropped"));

    engine::SceneManager::LoadScene("town");
    Frame();
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
}

TEST_F(TransformTest, LookAtAndLayers) {
    GameObject* eye = Make("Eye", {0, 0, 0});
    // The target is 10 units away, but forward is a direction and comes out with length 1.
    eye->transform()->LookAt({10, 0, 0});
    ExpectNear(eye->transform()->forward(), {1, 0, 0});
    const Quaternion before = eye->transform()->rotation();
    // The eye stands at this very point, so the direction has length zero and could not be
    // normalised.
    eye->transform()->LookAt({0, 0, 0});
    EXPECT_EQ(eye->transform()->rotation(), before) << "no direction: the rotation stays";

    eye->SetLayer(31);
    // Layers run from 0 to 31. Both 32 and -1 lie just outside, so each logs an error and leaves
    // the layer at 31.
    eye->SetLayer(32);
    eye->SetLayer(-1);
    EXPECT_EQ(eye->layer(), 31);
    EXPECT_EQ(Messages(engine::LogType::Error).size(), 2u);
    const auto mask = engine::LayerMask::Layer(31) | engine::LayerMask::Layer(0);
    EXPECT_TRUE(mask.Contains(31));
    EXPECT_FALSE(mask.Contains(5));
    // Needs a range check of its own: in C++, shifting a 32-bit value by 32 is undefined, so the
    // bit test alone could not answer this.
    EXPECT_FALSE(mask.Contains(32));
    // Layer n is bit n: bit 31 is 0x80000000 and bit 0 is 1, joined to 0x80000001.
    EXPECT_EQ(mask.value, 0x80000001u);
}

}  // namespace
