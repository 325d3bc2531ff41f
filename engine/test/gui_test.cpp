/*
 * Drives the immediate-mode interface without a real pointer or keyboard. Input is queued with
 * Press or Type, Begin arms it for one pass, and the control calls that follow use it up. Records
 * then tells which controls a pass drew. GuiPass is global, so the fixture resets it around each
 * test.
 */
#include "engine/gui.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace engine;

class GuiTest : public ::testing::Test {
  protected:
    void SetUp() override { GuiPass::Reset(); }
    void TearDown() override { GuiPass::Reset(); }
};

TEST_F(GuiTest, PressAnswersTheFirstMatchingButtonOfTheNextPassOnly) {
    GuiPass::Press("OK");
    EXPECT_FALSE(GUI::Button({0, 0, 10, 10}, "OK"));  // queued presses wait for a new pass
    GuiPass::Begin();
    EXPECT_FALSE(GUI::Button({0, 0, 10, 10}, "Cancel"));
    EXPECT_TRUE(GUI::Button({0, 0, 10, 10}, "OK"));
    EXPECT_FALSE(GUILayout::Button("OK"));  // used up
    auto buttons = GuiPass::Records(GuiCall::Button);
    // Cancel and the two OK calls count; the OK drawn before Begin does not belong to this pass.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_TRUE(buttons[1].pressed);

    // A press no button used is gone after the pass it was armed for.
    GuiPass::Press("Later");
    GuiPass::Begin();
    GuiPass::Begin();
    EXPECT_FALSE(GUI::Button({}, "Later"));

    // A button without a caption is pressed by its tooltip.
    GuiPass::Press("Edit");
    GuiPass::Begin();
    EXPECT_TRUE(GUILayout::Button(GUIContent{"", "icon", "Edit"}, {}, 20, 20));
    EXPECT_TRUE(GuiPass::HasButton("Edit"));
}

TEST_F(GuiTest, TypedTextReplacesTheNextTextAreaOnce) {
    GuiPass::Type("print(1)");
    GuiPass::Begin();
    EXPECT_EQ(GUILayout::TextArea("old", 100, 50), "print(1)");
    EXPECT_EQ(GUILayout::TextArea("kept"), "kept");
}

TEST_F(GuiTest, GroupsMustBeClosedInOrder) {
    GuiPass::Begin();
    GUILayout::BeginArea({0, 0, 10, 10});
    GUILayout::BeginVertical();
    // The vertical group is still open inside the area. The refused call leaves it open, so
    // EndVertical still succeeds.
    EXPECT_THROW(GUILayout::EndArea(), std::logic_error);
    GUILayout::EndVertical();
    EXPECT_THROW(GuiPass::End(), std::logic_error);  // the area is still open
    GuiPass::Begin();
    EXPECT_NO_THROW(GuiPass::End());
}

TEST_F(GuiTest, ScrollPositionStaysWithinTheContent) {
    struct Case {
        GuiVector2 in;
        GuiVector2 out;
    };
    // The vertical range is content minus view, 2000 - 1000 = 1000, so 5000 becomes 1000 and -40
    // becomes 0. The content is narrower than the view (790 against 800), so x = 30 becomes 0.
    const std::vector<Case> cases = {
        {{0, 500}, {0, 500}}, {{0, -40}, {0, 0}}, {{30, 5000}, {0, 1000}}, {{0, 1000}, {0, 1000}}};
    for (const auto& c : cases) {
        GuiPass::Begin();
        EXPECT_EQ(GUI::BeginScrollView({0, 0, 800, 1000}, c.in, {0, 0, 790, 2000}, false, true), c.out);
        GUI::EndScrollView();
    }
}

}  // namespace
