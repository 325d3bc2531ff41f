/*
 * Keeps the screen's size and sleep timeout as plain values in one function-local static behind
 * the accessors. Setters store what they are given unchecked, and Reset restores the defaults.
 */
#include "engine/screen.h"

namespace engine {
namespace {
struct Values {
    int width = 1280, height = 720, sleepTimeout = SleepTimeout::SystemSetting;
};
Values& V() {
    static Values v;
    return v;
}
}  // namespace

int Screen::width() {
    return V().width;
}
int Screen::height() {
    return V().height;
}
void Screen::SetResolution(int width, int height) {
    V().width = width;
    V().height = height;
}
int Screen::sleepTimeout() {
    return V().sleepTimeout;
}
void Screen::SetSleepTimeout(int timeout) {
    V().sleepTimeout = timeout;
}
void Screen::Reset() {
    V() = Values{};
}

}  // namespace engine
