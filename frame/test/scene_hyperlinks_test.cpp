// A text with links and its link opener described by scene data: the link table, the suffixes and the
// interface camera all come from the scene's fields.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "engine/application.h"
#include "engine/graphics/camera.h"
#include "engine/pointer_events.h"
#include "engine/scene_description.h"
#include "engine/scene_manager.h"
#include "engine/screen.h"
#include "frame/component_registry.h"
#include "frame/test/frame_fixture.h"
#include "platform/tmp_hyperlinks.h"

namespace {

using SceneHyperlinksTest = frametest::FrameTest;

// The text object comes first: the camera it names does not exist yet when its fields are read.
constexpr const char* kScene = R"({"objects": [
  {"name": "Label", "components": [
    {"type": "LinkText", "fields": {"text": "a and b", "linkIds": ["https://a.example/", "https://b.example/"],
                                    "linkRects": [0, 0, 0, 10, 10,  1, 20, 0, 10, 10]}},
    {"type": "TMPHyperlinks", "fields": {"urlParam": ["?from=scene", ""], "uiCamera": "UI/Cam"}}]},
  {"name": "UI"},
  {"name": "Cam", "parent": 1, "components": ["Camera"]}]})";

TEST_F(SceneHyperlinksTest, LinksSuffixesAndCameraComeFromTheScene) {
    core::Settings::Reset();
    frame::RegisterSceneComponentTypes();
    engine::Screen::SetResolution(1000, 500);
    engine::SceneManager::RegisterScene(engine::ParseSceneDescription("links", kScene));
    engine::SceneManager::LoadScene("links");
    Frame();
    engine::GameObject* label = engine::GameObject::Find("Label");
    ASSERT_NE(label, nullptr);
    auto* links = label->GetComponent<platform::TMPHyperlinks>();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(links->urlParam, (std::vector<std::string>{"?from=scene", ""}));
    ASSERT_NE(links->uiCamera.get(), nullptr);
    EXPECT_EQ(links->uiCamera->gameObject(), engine::GameObject::Find("UI/Cam"));

    // The named camera draws the canvas from x 100 on.
    links->uiCamera->rect = {0.1f, 0, 0.5f, 1};
    struct Case {
        float x;
        std::string opened;
    } cases[] = {{105, "https://a.example/?from=scene"}, {125, "https://b.example/"}, {5, ""}, {115, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        engine::Application::Reset();
        engine::ExecutePointerClick(label, {{c.x, 5}});
        EXPECT_EQ(engine::Application::lastOpenedUrl(), c.opened);
    }
    engine::Screen::Reset();
}

}  // namespace
