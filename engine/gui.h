// The immediate-mode GUI: draw calls made from OnGUI callbacks are recorded per pass, and buttons and text
// areas answer from presses and typed text queued by tests or a headless driver.
//
// There is no screen behind it. The frame loop runs the GUI callbacks once per frame, and each frame's
// calls form one pass: the first call (or read of the records) in a new frame starts the pass empty, and
// each call appends a record that tests read through GuiPass::Records(). A press queued with
// GuiPass::Press() makes the first button of the next pass with the same caption (or, for a button
// without a caption, the same tooltip) return true once; a press that pass does not use is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct GuiVector2 {
    float x = 0;
    float y = 0;
    bool operator==(const GuiVector2&) const = default;
};

struct GuiRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const GuiRect&) const = default;
};

struct GuiColor {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    bool operator==(const GuiColor&) const = default;
    static GuiColor white() { return {1, 1, 1, 1}; }
};

struct GUIStyle {
    int fontSize = 0;
    bool wordWrap = false;
    float fixedWidth = 0;
    float fixedHeight = 0;
    GuiColor textColor = GuiColor::white();
};

struct GUIContent {
    std::string text;
    std::string image;  // the name of the icon texture, or empty
    std::string tooltip;
};

enum class GuiCall {
    Label,
    Button,
    TextArea,
    BeginScrollView,
    EndScrollView,
    BeginArea,
    EndArea,
    BeginVertical,
    EndVertical,
    BeginHorizontal,
    EndHorizontal,
};

// One recorded call. Rect-based calls fill rect; layout calls fill width and height (0 when not given).
struct GuiRecord {
    GuiCall call;
    GuiRect rect;
    float width = 0;
    float height = 0;
    GUIContent content;
    GUIStyle style;
    GuiColor color;        // GUI::color at the time of the call
    GuiVector2 scroll;     // BeginScrollView: the position it returned
    GuiRect view;          // BeginScrollView: the content rectangle
    bool pressed = false;  // Button: whether it answered true
};

// Rect-based calls.
class GUI {
  public:
    static GuiColor color();
    static void SetColor(GuiColor color);

    static void Label(GuiRect rect, std::string_view text, const GUIStyle& style = {});
    static bool Button(GuiRect rect, std::string_view text, const GUIStyle& style = {});
    // Returns the scroll position clamped to the range the content allows.
    static GuiVector2 BeginScrollView(GuiRect position, GuiVector2 scrollPosition, GuiRect viewRect,
                                      bool alwaysShowHorizontal, bool alwaysShowVertical);
    static void EndScrollView();
};

// Layout calls; a width or height of 0 means "as the layout decides".
class GUILayout {
  public:
    static void Label(std::string_view text, const GUIStyle& style = {});
    static bool Button(const GUIContent& content, const GUIStyle& style = {}, float width = 0,
                       float height = 0);
    static bool Button(std::string_view text, float width = 0, float height = 0);
    static std::string TextArea(std::string_view text, float width = 0, float height = 0);
    static void BeginArea(GuiRect rect);
    static void EndArea();
    static void BeginVertical();
    static void EndVertical();
    static void BeginHorizontal();
    static void EndHorizontal();
};

// Driving the GUI: passes, records, presses and typed text. Main thread only.
class GuiPass {
  public:
    // Starts a new pass at once (for drawing outside a frame loop): forgets the last pass's records, arms
    // every press and text queued, and drops those of the last pass that no call used.
    static void Begin();
    // Checks the pass's groups are closed; an unclosed group is an error of the caller's drawing.
    static void End();

    static const std::vector<GuiRecord>& Records();
    // The records of one kind, in call order.
    static std::vector<GuiRecord> Records(GuiCall call);
    // Whether this frame's pass drew a button with this caption or tooltip.
    static bool HasButton(std::string_view label);

    // Queues a press of the button labelled so for the next pass.
    static void Press(std::string_view label);
    // Queues text that the next pass's first text area returns, as if typed.
    static void Type(std::string_view text);

    // Whether anything shows the GUI's drawing (true at start). While it is not shown the frame loop
    // runs no OnGUI callback, so nothing is drawn that no one could see.
    static void SetShown(bool shown);
    static bool Shown();

    // For tests: back to no records, no queued input, white colour, shown.
    static void Reset();
};

}  // namespace engine
