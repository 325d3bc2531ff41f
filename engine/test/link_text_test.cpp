// Link lookup in an interface text and pointer clicks on interface objects.
#include "engine/link_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/component_fields.h"
#include "engine/game_object.h"
#include "engine/pointer_events.h"
#include "engine/screen.h"
#include "engine/test/engine_fixture.h"

namespace {

using LinkTextTest = enginetest::EngineTest;

TEST_F(LinkTextTest, FindsTheLinkUnderThePointInTheCanvas) {
    auto* go = engine::GameObject::Create("text");
    auto* text = go->AddComponent<engine::LinkText>();
    text->links = {{"a", {{10, 10, 20, 10}}}, {"b", {{40, 10, 20, 10}, {0, 30, 15, 10}}}};
    // The camera draws the canvas into the viewport at (100, 200) of a 1000 x 1000 screen.
    engine::Screen::SetResolution(1000, 1000);
    auto* camera = engine::GameObject::Create("camera")->AddComponent<engine::Camera>();
    camera->rect = {0.1f, 0.2f, 0.64f, 0.36f};
    struct Case {
        engine::GuiVector2 point;
        const engine::Camera* camera;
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
    engine::Screen::Reset();
}

TEST_F(LinkTextTest, LinksComeFromSceneFields) {
    engine::ComponentFields fields;
    fields.Set("text", std::string("see a and b"));
    fields.Set("linkIds", std::vector<std::string>{"https://a/", "https://b/", "https://none/"});
    // Link 1 spans two rectangles; a group naming no link, a fractional index, a negative size and an
    // incomplete tail are left out.
    // clang-format off
    fields.Set("linkRects", std::vector<float>{0, 1, 2, 3, 4,  1, 10, 0, 5, 5,  1, 0, 20, 5, 5,
                                               3, 0, 0, 9, 9,  0.5f, 0, 0, 9, 9,  2, 0, 0, -1, 5,  0, 1});
    // clang-format on
    auto* text = engine::GameObject::Create("text")->AddComponentWithFields<engine::LinkText>(fields);
    EXPECT_EQ(text->text, "see a and b");
    ASSERT_EQ(text->links.size(), 3u);
    EXPECT_EQ(text->links[0].linkId, "https://a/");
    EXPECT_EQ(text->links[0].rects, (std::vector<engine::GuiRect>{{1, 2, 3, 4}}));
    EXPECT_EQ(text->links[1].rects, (std::vector<engine::GuiRect>{{10, 0, 5, 5}, {0, 20, 5, 5}}));
    EXPECT_TRUE(text->links[2].rects.empty());
    EXPECT_EQ(Messages(engine::LogType::Warning).size(), 4u);
    EXPECT_EQ(engine::TextUtilities::FindIntersectingLink(*text, {2, 22}, nullptr), 1);

    // Without fields the text keeps what code gave it; an empty list of texts clears the links.
    engine::ComponentFields empty;
    empty.Set("linkIds", std::vector<float>{});
    auto* cleared = engine::GameObject::Create("t2")->AddComponentWithFields<engine::LinkText>(empty);
    EXPECT_TRUE(cleared->links.empty());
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
