// Link lookup in an interface text and pointer clicks on interface objects.
#include "engine/link_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/game_object.h"
#include "engine/pointer_events.h"
#include "engine/test/engine_fixture.h"

namespace {

using LinkTextTest = enginetest::EngineTest;

TEST_F(LinkTextTest, FindsTheLinkUnderThePointInTheCanvas) {
    auto* go = engine::GameObject::Create("text");
    auto* text = go->AddComponent<engine::LinkText>();
    text->links = {{"a", {{10, 10, 20, 10}}}, {"b", {{40, 10, 20, 10}, {0, 30, 15, 10}}}};
    auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::CanvasCamera>();
    camera->pixelRect = {100, 200, 640, 360};
    struct Case {
        engine::GuiVector2 point;
        const engine::CanvasCamera* camera;
        int link;
    } cases[] = {
        {{15, 15}, nullptr, 0},  {{10, 10}, nullptr, 0},  // edges count
        {{45, 12}, nullptr, 1},  {{5, 35}, nullptr, 1},   // the second line of link 1
        {{35, 15}, nullptr, -1}, {{15, 15}, camera, -1},  // the camera moves the canvas
        {{115, 215}, camera, 0}, {{105, 235}, camera, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << (c.camera ? " camera" : ""));
        EXPECT_EQ(engine::TextUtilities::FindIntersectingLink(*text, c.point, c.camera), c.link);
    }
}

struct ClickRecorder : engine::Component, engine::IPointerClickHandler {
    std::vector<engine::GuiVector2> clicks;
    bool fail = false;
    void OnPointerClick(const engine::PointerEventData& e) override {
        clicks.push_back(e.position);
        if (fail) throw std::runtime_error("click failed");
    }
};

TEST_F(LinkTextTest, AClickReachesEveryEnabledHandlerOnTheObject) {
    auto* go = engine::GameObject::Create("button");
    auto* first = go->AddComponent<ClickRecorder>();
    auto* off = go->AddComponent<ClickRecorder>();
    auto* last = go->AddComponent<ClickRecorder>();
    off->SetEnabled(false);
    first->fail = true;  // a failing handler ends only itself
    engine::ExecutePointerClick(go, {{3, 4}});
    EXPECT_EQ(first->clicks.size(), 1u);
    EXPECT_TRUE(off->clicks.empty());
    ASSERT_EQ(last->clicks.size(), 1u);
    EXPECT_EQ(last->clicks[0], (engine::GuiVector2{3, 4}));
    EXPECT_FALSE(Messages(engine::LogType::Exception).empty());

    go->SetActive(false);
    engine::ExecutePointerClick(go, {{3, 4}});
    EXPECT_EQ(last->clicks.size(), 1u);
}

}  // namespace
