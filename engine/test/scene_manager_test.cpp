/*
 * Loads scenes by name, in place of the current ones and next to them, and checks what appears,
 * what is dropped and what is reported. Before each test the fixture registers two scenes and a
 * callback that records each completed load as "name:mode". A request changes nothing until
 * Frame() runs, so the tests request, step a frame, then look at the objects, the callback's
 * record and Marker's count.
 */
#include "engine/scene_manager.h"

#include <gtest/gtest.h>

#include "engine/component.h"
#include "engine/component_types.h"
#include "engine/game_object.h"
#include "engine/test/engine_fixture.h"

namespace {

using enginetest::EngineTest;

// The scene load makes the instances, so the tests hold no pointer to them and count through a
// static. It outlives a test, which is why SetUp puts it back to 0.
class Marker : public engine::Component {
  public:
    void Awake() override { ++awakes; }
    static inline int awakes = 0;
};

class SceneManagerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Marker::awakes = 0;
        // Scenes name their components by string, so the type must be known under "Marker" before
        // a load can attach it.
        engine::ComponentTypes::Register<Marker>("Marker");
        // The trailing false makes shop start inactive; npc leaves it out and starts active.
        engine::SceneManager::RegisterScene(
            {"town", {{"npc", {"Marker"}}, {"shop", {"Marker", "Marker"}, false}}});
        engine::SceneManager::RegisterScene({"hud", {{"hud", {"Marker"}}}});
        // The id is kept so that a test can take the callback off again.
        loadedId =
            engine::SceneManager::AddSceneLoaded([this](const engine::Scene& s, engine::LoadSceneMode m) {
                loaded.push_back(s.name + (m == engine::LoadSceneMode::Single ? ":single" : ":additive"));
            });
    }
    std::vector<std::string> loaded;
    int loadedId = 0;
};

TEST_F(SceneManagerTest, SingleLoadReplacesObjectsExceptSurvivors) {
    auto* kept = engine::GameObject::Create("GameManager");
    engine::DontDestroyOnLoad(kept);
    // A Ref turns false once its object is destroyed, so it can still be asked after the load,
    // when a plain pointer would dangle.
    engine::Ref<engine::GameObject> dropped(engine::GameObject::Create("old"));

    engine::SceneManager::LoadScene("town");
    EXPECT_NE(engine::GameObject::Find("old"), nullptr) << "the load completes on the next frame";
    EXPECT_TRUE(loaded.empty());
    Frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"town:single"}));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(engine::GameObject::Find("GameManager"), kept);
    auto* shop = engine::GameObject::Find("shop");
    ASSERT_NE(shop, nullptr);
    EXPECT_FALSE(shop->activeSelf());
    EXPECT_EQ(shop->Components().size(), 2u);
    // One on npc and two on shop make 3: components wake even though shop itself is inactive.
    EXPECT_EQ(Marker::awakes, 3);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "town");
    EXPECT_EQ(shop->sceneHandle(), engine::SceneManager::GetActiveScene().handle);
}

TEST_F(SceneManagerTest, AdditiveAsyncLoadKeepsTheLoadedScenes) {
    engine::SceneManager::LoadScene("town");
    Frame();
    auto op = engine::SceneManager::LoadSceneAsync("hud", engine::LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.0f);
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_NE(engine::GameObject::Find("npc"), nullptr);
    EXPECT_NE(engine::GameObject::Find("hud"), nullptr);
    EXPECT_EQ(engine::SceneManager::sceneCount(), 2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "town");
    EXPECT_EQ(loaded, (std::vector<std::string>{"town:single", "hud:additive"}));
}

TEST_F(SceneManagerTest, UnknownScenesAndComponentTypesAreErrors) {
    engine::SceneManager::LoadScene("nowhere");
    EXPECT_EQ(engine::SceneManager::LoadSceneAsync("nowhere"), nullptr);
    engine::SceneManager::RegisterScene({"broken", {{"thing", {"NoSuchType", "Marker"}}}});
    engine::SceneManager::LoadScene("broken");
    // Removed between the request and the frame that completes it, so the pending load must go by
    // the callbacks present at its end.
    engine::SceneManager::RemoveSceneLoaded(loadedId);
    Frame();
    // One error for each of the two requests for "nowhere", and one for NoSuchType in "broken".
    EXPECT_EQ(Messages(engine::LogType::Error).size(), 3u);
    ASSERT_NE(engine::GameObject::Find("thing"), nullptr);
    EXPECT_EQ(engine::GameObject::Find("thing")->Components().size(), 1u)
        << "the known type is still attached";
    EXPECT_TRUE(loaded.empty()) << "a removed callback is not called";
}

}  // namespace
