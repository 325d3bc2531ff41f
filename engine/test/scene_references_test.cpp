// References in scene descriptions: assets of the scene's bundle and of other open bundles, objects and
// components by path, the older plain-text path, and the refusal of a scene whose content is bad.
#include "engine/scene_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/scene_description.h"
#include "engine/test/engine_fixture.h"
#include "engine/transform.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::TextAsset;
using engine::Transform;

// Takes the characters alone; no terminating zero goes into the asset.
std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Keeps what its fields resolved to, and in Awake what its peer had by then.
class Probe : public engine::Component {
  public:
    // Single references are assigned as they come, so an unset one ends up empty. The list getters
    // return an optional, and value_or keeps the list the field already had when there is none.
    void ReadFields(const engine::ComponentFields& f) override {
        sign = f.GetAsset<TextAsset>("sign");
        signs = f.GetAssets<TextAsset>("signs").value_or(signs);
        peer = f.GetObject<Probe>("peer");
        node = f.GetObject<GameObject>("node");
        spots = f.GetObjects<Transform>("spots").value_or(spots);
        legacy = f.GetObject<Probe>("legacy");
        fieldsRead = true;
    }
    // Peer is tested first because the reference may be unset. Reading the peer's fieldsRead here
    // tells whether the fields of all components were read before the first Awake, or each
    // component's just before its own.
    void Awake() override {
        order.push_back(gameObject()->name());
        peerReadyAtAwake = peer && peer->fieldsRead;
    }

    std::shared_ptr<TextAsset> sign;
    std::vector<std::shared_ptr<TextAsset>> signs;
    Ref<Probe> peer;
    Ref<GameObject> node;
    std::vector<Ref<Transform>> spots;
    Ref<Probe> legacy;
    bool fieldsRead = false;
    bool peerReadyAtAwake = false;
    // Static, so it gathers the wake order across objects. SetUp clears it, and the loop over bad
    // scenes clears it again for each case.
    static inline std::vector<std::string> order;
};

class SceneReferencesTest : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Probe::order.clear();
        engine::SceneManager::SetBundleResolver(nullptr);
        namespace field = engine::field;
        using engine::AssetType;
        // This table is what the scene's content is checked against, and the bad cases further
        // down each break a part of it: spots takes at most 2 entries, count runs from 0 to 10,
        // and colour is not declared at all. OrPath lets legacy also take a bare string as its
        // path.
        engine::ComponentTypes::Register<Probe>(
            "Probe",
            {field::Asset("sign", AssetType::TextAsset), field::Assets("signs", AssetType::TextAsset),
             field::Object<Probe>("peer", "Probe"), field::Object<GameObject>("node", "GameObject"),
             field::Objects<Transform>("spots", "Transform", 2),
             field::OrPath(field::Object<Probe>("legacy", "Probe")), field::Whole("count", 0, 10)});
        // Held in a member so that the bundle stays open for the whole test; references such as
        // "props:Crate" need it open when the scene loads.
        props = Open("props", {{"Crate", engine::AssetType::TextAsset, Bytes("crate")}});
        // Counts completed loads, so a refused scene shows as loads staying at 0.
        engine::SceneManager::AddSceneLoaded(
            [this](const engine::Scene&, engine::LoadSceneMode) { ++loads; });
    }

    static std::shared_ptr<engine::AssetBundle> Open(const std::string& name,
                                                     std::vector<engine::BundleAssetSource> assets,
                                                     std::vector<std::string> scenes = {}) {
        const auto bytes = engine::BuildBundle(assets, scenes);
        return engine::AssetBundle::LoadFromMemory(bytes.data(), bytes.size(), name);
    }

    // The bundle "town" with two texts and the scene "Town": the root Keep with the children Gate (a
    // Probe with the given fields) and Tower (a Probe with towerFields), and two roots named Twin.
    void LoadTown(const std::string& gateFields, const std::string& towerFields = "{}") {
        // The parent number is an index into this same list, so 0 is Keep. Gate stands before
        // Tower, which makes a reference from Gate to Keep/Tower point forward. The field texts
        // are pasted in as they are, so each must be a whole JSON object.
        const std::string description = R"({"objects": [
            {"name": "Keep"},
            {"name": "Gate", "parent": 0, "components": [{"type": "Probe", "fields": )" +
                                        gateFields + R"(}]},
            {"name": "Tower", "parent": 0, "components": [{"type": "Probe", "fields": )" +
                                        towerFields + R"(}]},
            {"name": "Twin"}, {"name": "Twin"}]})";
        // The scene's description is itself an asset of type Scene, and its name is given again in
        // the bundle's list of scenes. That it shares the asset names with the texts lets a case
        // ask for "Town" where a text is wanted.
        town = Open("town",
                    {{"Sign", engine::AssetType::TextAsset, Bytes("sign")},
                     {"Banner", engine::AssetType::TextAsset, Bytes("banner")},
                     {"Town", engine::AssetType::Scene, Bytes(description)}},
                    {"Town"});
        ASSERT_TRUE(town);
        // The request only takes effect in the Frame() below, so any error or warning about the
        // content is there to read once LoadTown returns.
        engine::SceneManager::LoadScene("Town", engine::LoadSceneMode::Additive);
        Frame();
    }

    std::shared_ptr<engine::AssetBundle> props;
    std::shared_ptr<engine::AssetBundle> town;
    int loads = 0;
};

TEST_F(SceneReferencesTest, ReferencesResolveWhateverTheirPlaceInTheFile) {
    // Covers the spellings a reference may have: "sign" finds Sign whatever the case, a bare name
    // looks in the scene's own bundle, and a prefix before the colon picks another open bundle.
    // Tower's legacy path is wrong on purpose, to get the warning checked at the end.
    LoadTown(R"({"sign": {"asset": "sign"},
                 "signs": {"assets": ["Banner", "props:Crate", "PROPS.orvex3d:crate"]},
                 "peer": {"object": "Keep/Tower"}, "node": {"object": "Keep"},
                 "spots": {"objects": ["Keep", "Keep/Tower"]}, "legacy": "/Keep/Tower"})",
             R"({"legacy": "Keep/Nowhere"})");
    // When the scene is refused, the first logged message is shown as the reason; the test stops
    // here, since the lookups below would give null.
    ASSERT_EQ(loads, 1) << (logs.empty() ? "" : logs.front().message);
    GameObject* keep = GameObject::Find("Keep");
    auto* gate = GameObject::Find("Keep/Gate")->GetComponent<Probe>();
    auto* tower = GameObject::Find("Keep/Tower")->GetComponent<Probe>();
    ASSERT_TRUE(gate && tower);

    // Compares pointers, not text: the field must hold the very asset that the bundle hands out
    // for that name.
    EXPECT_EQ(gate->sign, town->LoadAsset("Sign"));
    ASSERT_EQ(gate->signs.size(), 3u);
    EXPECT_EQ(gate->signs[0], town->LoadAsset("Banner"));
    EXPECT_EQ(gate->signs[1], props->LoadAsset("Crate"));
    EXPECT_EQ(gate->signs[2], gate->signs[1]) << "the bundle named as bundles are";
    EXPECT_EQ(gate->peer.get(), tower) << "a component of an object later in the file";
    EXPECT_EQ(gate->node.get(), keep);
    ASSERT_EQ(gate->spots.size(), 2u);
    EXPECT_EQ(gate->spots[0].get(), keep->transform());
    EXPECT_EQ(gate->spots[1].get(), tower->transform());
    EXPECT_EQ(gate->legacy.get(), tower) << "the older plain-text path";

    // Gate wakes first, yet Tower's fieldsRead is already true by then, which holds only if
    // reading fields is a pass of its own before waking.
    EXPECT_TRUE(gate->peerReadyAtAwake) << "every component has its fields before any wakes";
    EXPECT_EQ(Probe::order, (std::vector<std::string>{"Gate", "Tower"})) << "and they wake in scene order";

    // A plain-text path that names nothing leaves the field unset, with a warning; the scene loads.
    EXPECT_FALSE(tower->legacy);
    // Gate's legacy path has a leading slash and resolves without a warning, so the one warning
    // must come from Tower.
    const auto warnings = Messages(engine::LogType::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    // The message must lead a scene's maker to the spot: scene, bundle, object path, field and the
    // path that found nothing.
    for (const char* part : {"Town", "town", "Keep/Tower", "legacy", "Keep/Nowhere"})
        EXPECT_NE(warnings[0].find(part), std::string::npos) << part << " in " << warnings[0];
    EXPECT_TRUE(Messages(engine::LogType::Error).empty());
}

// Where the plain-text path above only warned, each fault here is an error, and it stops the load
// before a single object is made.
TEST_F(SceneReferencesTest, BadContentRefusesTheWholeSceneNamingWhereAndWhat) {
    struct Case {
        const char* what;
        const char* gateFields;
        const char* field;
        const char* name;  // the missing or bad name the message gives
    };
    // Each row breaks one rule of the field table and gives a piece of text the error must hold.
    // For example, three paths in spots exceed its limit of 2, so the message must say "at most
    // 2"; count 11 lies just past the top of its range, so it must say "not 11".
    const Case cases[] = {
        {"missing asset", R"({"sign": {"asset": "Nope"}})", "sign", "'Nope'"},
        {"asset of another type", R"({"sign": {"asset": "Town"}})", "sign", "is a Scene, not a TextAsset"},
        {"bundle that is not open", R"({"signs": {"assets": ["Banner", "stable:Hay"]}})", "signs",
         "stable:Hay"},
        {"missing object", R"({"node": {"object": "Keep/Gone"}})", "node", "'Keep/Gone'"},
        {"path naming two objects", R"({"node": {"object": "Twin"}})", "node", "'Twin' names 2 objects"},
        {"target without the component", R"({"peer": {"object": "Keep"}})", "peer", "'Keep' has no Probe"},
        {"list over its limit", R"({"spots": {"objects": ["Keep", "Keep", "Keep"]}})", "spots", "at most 2"},
        {"reference of the wrong form", R"({"peer": {"asset": "Sign"}})", "peer", "{\"object\": path}"},
        {"whole number out of range", R"({"count": 11})", "count", "not 11"},
        {"reference in a field that takes none", R"({"colour": {"asset": "Sign"}})", "colour",
         "no reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without clearing, the messages of earlier cases would add up and the check for exactly
        // one error would fail from the second case on.
        logs.clear();
        Probe::order.clear();
        LoadTown(c.gateFields);
        const auto errors = Messages(engine::LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        // The quotes are part of the match, so 'Town' the scene and 'town' the bundle must both be
        // named. For the first row the field part reads "Probe.sign".
        const std::vector<std::string> parts = {"'Town'", "'town'", "'Keep/Gate'",
                                                std::string("Probe.") + c.field, c.name};
        for (const std::string& part : parts)
            EXPECT_NE(errors[0].find(part), std::string::npos) << part << " in " << errors[0];
        // Keep has nothing wrong with it, so its absence shows that the content is checked before
        // any object is made, not object by object.
        EXPECT_EQ(GameObject::Find("Keep"), nullptr) << "nothing of the scene is made";
        EXPECT_TRUE(Probe::order.empty());
        EXPECT_EQ(loads, 0);
        // Lets go of this case's bundle before the next case opens another one under the same
        // name.
        town.reset();
    }
}

// Works on the description alone: nothing is loaded, so the bundles and assets named here need not
// exist.
TEST_F(SceneReferencesTest, ReferencesRoundTripThroughTheDescription) {
    const std::string description = R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {
        "sign": {"asset": "render/shaders:Vandrel/Unlit:2"}, "signs": {"assets": ["Red", "b:Blue"]},
        "node": {"object": "A"}, "spots": {"objects": []}}}]}]})";
    const auto scene = engine::ParseSceneDescription("S", description);
    const auto& fields = scene.objects.at(0).components.at(0).fields.values();
    // Only the first colon separates the bundle from the asset: "render/shaders:Vandrel/Unlit:2"
    // gives the bundle render/shaders and the asset "Vandrel/Unlit:2", later colon included.
    EXPECT_EQ(std::get<engine::AssetReference>(fields.at("sign")),
              (engine::AssetReference{"render/shaders", "Vandrel/Unlit:2"}))
        << "split at the first colon";
    // Compares the parsed objects and not the text, so the writer is free in its layout. The empty
    // spots list has to come back as an empty list, not as a missing field.
    EXPECT_EQ(engine::ParseSceneDescription("S", engine::WriteSceneDescription(scene)).objects,
              scene.objects);
}

}  // namespace
