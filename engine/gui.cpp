/*
 * Records immediate-mode draw calls and answers them from simulated input, through one shared
 * state object. A draw call reaches Add, which lets Sync start a new pass if the frame number has
 * changed, then appends a record for the call to fill in. Presses and typed text wait in queues
 * until StartPass moves them to the armed lists, where buttons and text areas consume them. Begin
 * and end calls are matched on a stack of open groups. Nothing here locks.
 */
#include "engine/gui.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "engine/time.h"

namespace engine {
namespace {

struct Queued {
    std::string value;
    long frame;  // the frame in which it was queued; it is armed for a later pass
};

struct State {
    std::vector<GuiRecord> records;
    std::deque<Queued> queuedPresses;
    std::deque<std::string> armedPresses;
    std::deque<Queued> queuedText;
    std::deque<std::string> armedText;
    std::vector<GuiCall> open;  // the Begin calls not yet ended, innermost last
    GuiColor color = GuiColor::white();
    long passFrame = -1;  // the frame whose GUI pass the records belong to
    bool shown = true;
};

State& S() {
    static State state;
    return state;
}

// Moves the queued input that qualifies into the armed lists; the last pass's unused input is dropped.
void StartPass(long frame, bool armAll) {
    State& s = S();
    s.passFrame = frame;
    s.records.clear();
    s.open.clear();
    s.armedPresses.clear();
    s.armedText.clear();
    auto arm = [&](std::deque<Queued>& queued, std::deque<std::string>& armed) {
        // The loop stops at the first entry that is too new. With armAll false, a press queued in
        // frame 5 is armed by the pass of frame 6, never by one that starts in frame 5.
        while (!queued.empty() && (armAll || queued.front().frame < frame)) {
            armed.push_back(std::move(queued.front().value));
            queued.pop_front();
        }
    };
    arm(s.queuedPresses, s.armedPresses);
    arm(s.queuedText, s.armedText);
}

// The frame loop runs the GUI callbacks once per frame, so a call in a new frame starts a new pass.
void Sync() {
    long frame = Time::frameCount();
    if (frame != S().passFrame) StartPass(frame, false);
}

// The reference points into the records vector, so it holds only until the next Add, which may
// reallocate, or the next pass, which clears the vector.
GuiRecord& Add(GuiCall call) {
    Sync();
    GuiRecord record{};
    record.call = call;
    record.color = S().color;
    S().records.push_back(record);
    return S().records.back();
}

// A press answers the first button whose caption, or tooltip when it has no caption, matches.
bool TakePress(const GUIContent& content) {
    const std::string& label = content.text.empty() ? content.tooltip : content.text;
    auto& armed = S().armedPresses;
    auto it = std::find(armed.begin(), armed.end(), label);
    if (it == armed.end()) return false;
    // Only one entry goes, so with "OK" armed twice, two OK buttons in the pass answer true once
    // each.
    armed.erase(it);
    return true;
}

void Open(GuiCall begin) {
    // Add must run first: its Sync may start a new pass and clear the open stack, which would lose
    // a group pushed before it.
    Add(begin);
    S().open.push_back(begin);
}

void Close(GuiCall begin, GuiCall end, const char* what) {
    // The check comes before the record, so a mismatched end throws and leaves the records as they
    // were.
    if (S().open.empty() || S().open.back() != begin)
        throw std::logic_error(std::string("GUI: ") + what + " without a matching begin");
    S().open.pop_back();
    Add(end);
}

}  // namespace

GuiColor GUI::color() {
    return S().color;
}
void GUI::SetColor(GuiColor color) {
    S().color = color;
}

void GUI::Label(GuiRect rect, std::string_view text, const GUIStyle& style) {
    GuiRecord& r = Add(GuiCall::Label);
    r.rect = rect;
    r.content.text = text;
    r.style = style;
}

bool GUI::Button(GuiRect rect, std::string_view text, const GUIStyle& style) {
    GuiRecord& r = Add(GuiCall::Button);
    r.rect = rect;
    r.content.text = text;
    r.style = style;
    r.pressed = TakePress(r.content);
    return r.pressed;
}

// A view 100 wide over content 300 wide gives maxX 200, so a scroll of 250 comes back as 200 and
// one of -5 as 0. Content smaller than the view gives a maximum of 0, which also keeps the clamp
// bounds in order.
GuiVector2 GUI::BeginScrollView(GuiRect position, GuiVector2 scrollPosition, GuiRect viewRect, bool, bool) {
    // The content can scroll as far as it is larger than the view.
    float maxX = std::max(0.0f, viewRect.width - position.width);
    float maxY = std::max(0.0f, viewRect.height - position.height);
    GuiVector2 clamped{std::clamp(scrollPosition.x, 0.0f, maxX), std::clamp(scrollPosition.y, 0.0f, maxY)};
    // std::clamp passes NaN through because both of its comparisons are false; only NaN differs
    // from itself.
    if (scrollPosition.x != scrollPosition.x) clamped.x = 0;  // NaN
    if (scrollPosition.y != scrollPosition.y) clamped.y = 0;
    Open(GuiCall::BeginScrollView);
    GuiRecord& r = S().records.back();
    r.rect = position;
    r.view = viewRect;
    r.scroll = clamped;
    return clamped;
}

void GUI::EndScrollView() {
    Close(GuiCall::BeginScrollView, GuiCall::EndScrollView, "EndScrollView");
}

void GUILayout::Label(std::string_view text, const GUIStyle& style) {
    GuiRecord& r = Add(GuiCall::Label);
    r.content.text = text;
    r.style = style;
    r.width = style.fixedWidth;
    r.height = style.fixedHeight;
}

bool GUILayout::Button(const GUIContent& content, const GUIStyle& style, float width, float height) {
    GuiRecord& r = Add(GuiCall::Button);
    r.content = content;
    r.style = style;
    r.width = width;
    r.height = height;
    r.pressed = TakePress(r.content);
    return r.pressed;
}

bool GUILayout::Button(std::string_view text, float width, float height) {
    return Button(GUIContent{std::string(text), {}, {}}, GUIStyle{}, width, height);
}

std::string GUILayout::TextArea(std::string_view text, float width, float height) {
    GuiRecord& r = Add(GuiCall::TextArea);
    r.width = width;
    r.height = height;
    std::string result(text);
    // Each text area takes one typed entry, oldest first; with none left it returns the text it
    // was given. Add has already synced, so the armed list is this pass's.
    if (!S().armedText.empty()) {
        result = std::move(S().armedText.front());
        S().armedText.pop_front();
    }
    r.content.text = result;
    return result;
}

void GUILayout::BeginArea(GuiRect rect) {
    Open(GuiCall::BeginArea);
    S().records.back().rect = rect;
}
void GUILayout::EndArea() {
    Close(GuiCall::BeginArea, GuiCall::EndArea, "EndArea");
}
void GUILayout::BeginVertical() {
    Open(GuiCall::BeginVertical);
}
void GUILayout::EndVertical() {
    Close(GuiCall::BeginVertical, GuiCall::EndVertical, "EndVertical");
}
void GUILayout::BeginHorizontal() {
    Open(GuiCall::BeginHorizontal);
}
void GUILayout::EndHorizontal() {
    Close(GuiCall::BeginHorizontal, GuiCall::EndHorizontal, "EndHorizontal");
}

void GuiPass::Begin() {
    StartPass(Time::frameCount(), true);
}

void GuiPass::End() {
    if (!S().open.empty()) {
        // Cleared before the throw, so the same groups are not reported again by the next End.
        S().open.clear();
        throw std::logic_error("GUI: a group was begun and not ended in this pass");
    }
}

const std::vector<GuiRecord>& GuiPass::Records() {
    // A read in a frame that has drawn nothing yet gives an empty list, not the last frame's
    // records. The returned reference is to the live list, so later draw calls change it.
    Sync();
    return S().records;
}

std::vector<GuiRecord> GuiPass::Records(GuiCall call) {
    Sync();
    std::vector<GuiRecord> out;
    for (const auto& r : S().records)
        if (r.call == call) out.push_back(r);
    return out;
}

bool GuiPass::HasButton(std::string_view label) {
    Sync();
    for (const auto& r : S().records)
        if (r.call == GuiCall::Button && (r.content.text == label || r.content.tooltip == label)) return true;
    return false;
}

void GuiPass::Press(std::string_view label) {
    S().queuedPresses.push_back({std::string(label), Time::frameCount()});
}
void GuiPass::Type(std::string_view text) {
    S().queuedText.push_back({std::string(text), Time::frameCount()});
}

void GuiPass::SetShown(bool shown) {
    S().shown = shown;
}

bool GuiPass::Shown() {
    return S().shown;
}

void GuiPass::Reset() {
    S() = State{};
}

}  // namespace engine
