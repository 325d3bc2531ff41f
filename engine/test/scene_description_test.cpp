/*
 * Builds scene descriptions, parses them and loads them through a bundle held in memory, then
 * checks the game objects that result. Load packs the text as the scene "Town", opens the bundle,
 * requests the scene and runs the frame in which it appears. The Follow component records what it
 * finds in Awake, which shows that fields and hierarchy are in place by then. Further cases cover
 * the older form of description, refused input with its messages, and the memory used for a very
 * large scene.
 */
#include "engine/scene_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "engine/component.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/json_reader.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::SceneDefinition;
using engine::Vector3;

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Records, in Awake, what its fields and its object's place were by then.
class Follow : public engine::Component {
  public:
    void ReadFields(const engine::ComponentFields& fields) override {
        // The fallback -1 differs from the member's initial 0, so a test can tell that ReadFields
        // ran even when the description gave no fields.
        speed = fields.GetFloat("speed").value_or(-1);
        offset = fields.GetVector2("offset").value_or(engine::Vector2(-1, -1));
        label = fields.GetString("label").value_or("");
        on = fields.GetBool("on").value_or(false);
        tags = fields.GetTexts("tags").value_or(std::vector<std::string>{"unset"});
    }
    void Awake() override {
        awakeSpeed = speed;
        awakePosition = transform()->position();
        // Empty for an object without a parent.
        awakeParent = transform()->parent() ? transform()->parent()->gameObject()->name() : "";
    }
    float speed = 0, awakeSpeed = 0;
    engine::Vector2 offset;
    std::string label;
    bool on = false;
    std::vector<std::string> tags;
    Vector3 awakePosition;
    std::string awakeParent;
};

class SceneDescriptionTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The description names components as text, so the type has to be registered before a
        // scene that uses it is loaded.
        engine::ComponentTypes::Register<Follow>("Follow");
    }
    // Opens a bundle holding one scene of the given description and loads that scene.
    std::shared_ptr<engine::AssetBundle> Load(const std::string& description) {
        const auto bytes =
            engine::BuildBundle({{"Town", engine::AssetType::Scene, Bytes(description)}}, {"Town"});
        auto bundle = engine::AssetBundle::LoadFromMemory(bytes.data(), bytes.size(), "town");
        // A bundle with a bad scene does not open and gives null, which is returned so that the
        // test can check for it.
        if (bundle) {
            engine::SceneManager::LoadScene("Town");
            // The scene's objects exist only after this frame.
            Frame();
        }
        return bundle;
    }
};

TEST_F(SceneDescriptionTest, AnOldFormBundleStillLoads) {
    // The form written before scenes had hierarchy: names, type names and an optional active flag.
    auto bundle = Load(R"({"objects": [{"name": "Canvas", "components": ["Follow"], "active": true},
                                       {"name": "Shop", "active": false}, {"name": "Bare"}]})");
    ASSERT_TRUE(bundle);
    for (const char* name : {"Canvas", "Shop", "Bare"}) {
        SCOPED_TRACE(name);
        GameObject* go = GameObject::Find(name);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->transform()->parent(), nullptr);
        EXPECT_EQ(go->transform()->localPosition(), Vector3::zero());
        EXPECT_EQ(go->transform()->localRotation(), Quaternion::identity());
        EXPECT_EQ(go->transform()->localScale(), Vector3::one());
        EXPECT_EQ(go->layer(), 0);
    }
    EXPECT_FALSE(GameObject::Find("Shop")->activeSelf());
    auto* follow = GameObject::Find("Canvas")->GetComponent<Follow>();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->speed, -1) << "no fields: the component keeps its defaults";
    EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

TEST_F(SceneDescriptionTest, HierarchyPoseLayerAndFieldsRoundTripAndLoad) {
    engine::ComponentFields fields;
    fields.Set("speed", 2.5);
    fields.Set("offset", std::vector<float>{0.5f, 1});
    fields.Set("label", std::string("hp"));
    fields.Set("on", true);
    // The empty text in the middle must survive the round trip and not be dropped.
    fields.Set("tags", std::vector<std::string>{"a", "", "c"});
    const Quaternion turn = Quaternion::Euler(0, 90, 0);
    // After the name and components come active, parent, layer, position, rotation and scale. The
    // parent is an index into this list, with -1 for a root, so Arm hangs from Root (0) and Hand
    // from Arm (1). Values left out keep their defaults.
    SceneDefinition scene{"Town",
                          {{"Root", {}, true, -1, 3, {10, 0, 0}, turn, {2, 2, 2}},
                           {"Arm", {{"Follow", fields}}, false, 0, 31, {0, 0, 1}},
                           {"Hand", {"Follow"}, true, 1}}};

    const std::string text = engine::WriteSceneDescription(scene);
    const SceneDefinition back = engine::ParseSceneDescription("Town", text);
    // Compares whole objects, so anything lost in writing or parsing shows up here.
    EXPECT_EQ(back.objects, scene.objects) << text;

    // The returned bundle is let go at once; the loaded objects do not need it to be kept.
    ASSERT_TRUE(Load(text));
    GameObject* arm = GameObject::Find("Root/Arm");
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(arm->layer(), 31);
    EXPECT_EQ(GameObject::Find("Root")->layer(), 3);
    EXPECT_FALSE(arm->activeSelf());
    GameObject* hand = GameObject::Find("Root/Arm/Hand");
    ASSERT_NE(hand, nullptr);
    // Hand is active itself but sits below the inactive Arm.
    EXPECT_FALSE(hand->activeInHierarchy());
    // Local +z of a root turned a quarter about y and scaled by 2 lands at x + 2.
    const Vector3 p = arm->transform()->position();
    // Arm's local (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by Root's 10 to
    // x = 12.
    EXPECT_NEAR(p.x, 12, 1e-4f);
    EXPECT_NEAR(p.y, 0, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);

    auto* follow = arm->GetComponent<Follow>();
    ASSERT_NE(follow, nullptr);
    // Arm is inactive, yet its component has been through Awake, so Awake does not wait for the
    // object to become active.
    EXPECT_EQ(follow->awakeSpeed, 2.5f) << "fields are set before Awake";
    EXPECT_EQ(follow->offset, engine::Vector2(0.5f, 1));
    EXPECT_EQ(follow->label, "hp");
    EXPECT_TRUE(follow->on);
    EXPECT_EQ(follow->tags, (std::vector<std::string>{"a", "", "c"}));
    EXPECT_EQ(follow->awakeParent, "Root") << "the hierarchy stands before any component wakes";
    EXPECT_NEAR(follow->awakePosition.x, 12, 1e-4f);
}

TEST_F(SceneDescriptionTest, MalformedDescriptionsAreRefusedWithAMessage) {
    struct Case {
        const char* objects;
        // A part of the error text that has to appear, not the whole of it.
        const char* message;
    };
    // Several rows sit just past a limit. Parent 0 on the first object is its own index, not an
    // earlier one, and layer 32 follows the last valid layer, 31. The number 1e300 fits a double
    // but not a float, so it counts as not finite, while 1e400 fits neither and fails as JSON. A
    // rotation of four zeros has no length to normalize, and 1e30 fits a float although its square
    // does not.
    const Case cases[] = {
        {R"([{"components": []}])", "#0: needs a \"name\""},
        {R"([{"name": "A", "parent": 0}])", "'A': \"parent\" needs the index of an earlier object"},
        {R"([{"name": "A"}, {"name": "B", "parent": 2}])", "'B': \"parent\""},
        {R"([{"name": "A", "parent": -2}])", "\"parent\""},
        {R"([{"name": "A", "parent": 0.5}])", "\"parent\""},
        {R"([{"name": "A", "layer": 32}])", "\"layer\" needs a layer from 0 to 31"},
        {R"([{"name": "A", "position": [1, 2]}])", "\"position\" needs 3 numbers"},
        {R"([{"name": "A", "scale": [1, "2", 3]}])", "\"scale\" holds a value that is not a finite number"},
        {R"([{"name": "A", "rotation": [0, 0, 0, 0]}])", "\"rotation\" is not a rotation"},
        {R"([{"name": "A", "rotation": [1e30, 0, 0, 1]}])", "\"rotation\" is not a rotation"},
        {R"([{"name": "A", "position": [1e300, 0, 0]}])",
         "\"position\" holds a value that is not a finite number"},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": 1e400}}]}])", "not JSON"},
        {R"([{"name": "A", "active": 1}])", "\"active\" needs true or false"},
        {R"([{"name": "A", "components": [7]}])", "a component is a type name or an object"},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": null}}]}])", "field \"x\""},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": [1, "a"]}}]}])", "\"x\""},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": ["a", 1]}}]}])",
         "\"x\" mixes texts with other values"},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": {"asset": ""}}}]}])",
         "\"x\" needs asset names that are texts, not empty"},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": {"asset": "b:"}}}]}])",
         "'b:' needs a bundle and an asset name around its colon"},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": {"objects": "A"}}}]}])",
         "\"objects\" needs a list"},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": {"object": 3}}}]}])",
         "\"x\" needs object paths that are texts"},
        {R"([{"name": "A", "components": [{"type": "Follow", "fields": {"x": {"thing": "A"}}}]}])",
         "\"x\" needs one of \"asset\", \"assets\", \"object\" or \"objects\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        const std::string description = std::string(R"({"objects": )") + c.objects + "}";
        try {
            engine::ParseSceneDescription("Town", description);
            // Reached only if the parse did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // Clears errors logged for earlier rows, which would otherwise satisfy the check below.
        logs.clear();
        EXPECT_FALSE(Load(description)) << "a bundle carrying it does not open";
        EXPECT_FALSE(Messages(engine::LogType::Error).empty());
    }
    // A list is required, so an object in its place is refused, as is the text below that ends
    // inside its list.
    EXPECT_THROW(engine::ParseSceneDescription("Town", R"({"objects": {}})"), std::runtime_error);
    EXPECT_THROW(engine::ParseSceneDescription("Town", "{\"objects\": ["), std::runtime_error);
}

// Objects are read one at a time as their text arrives: what the parse holds stays about one object's
// worth however many there are, and a description that will be refused is refused before the rest of
// it is built.
TEST_F(SceneDescriptionTest, ObjectsAreReadOneAtATimeWithinTheReadersBound) {
    std::string many = R"({"objects": [)";
    for (int i = 0; i < 200000; ++i)
        many += (i ? "," : "") + std::string(R"({"name": "o", "position": [1, 2, 3]})");
    many += "]}";
    // The peak is kept for the whole process, so without this an earlier parse could decide the
    // result.
    engine::JsonReader::ResetLargestPeak();
    const engine::SceneDefinition definition = engine::ParseSceneDescription("Many", many);
    EXPECT_EQ(definition.objects.size(), 200000u);
    EXPECT_GT(engine::JsonReader::LargestPeak(), 0u) << "the text went through the bounded reader";
    // The limit is 131072 bytes, while the text has 200000 objects of about 37 bytes, some 7.4
    // million bytes, so holding all of it would fail.
    EXPECT_LT(engine::JsonReader::LargestPeak(), std::size_t{128} << 10)
        << "of a " << many.size() << "-byte text";

    // The second object is bad: nothing after it is read.
    std::string refused = R"({"objects": [{"name": "a"}, {"name": "b", "layer": 99})";
    for (int i = 0; i < 100000; ++i) refused += R"(, {"name": "c"})";
    refused += "]}";
    try {
        engine::ParseSceneDescription("Refused", refused);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // Objects are counted from 0, so the second one is #1. Its name has been read by then and
        // is part of the message.
        EXPECT_NE(std::string(e.what()).find("#1 'b': \"layer\""), std::string::npos) << e.what();
    }
}

}  // namespace
