/*
 * One static record holds the clock and its settings; the functions in detail write the frame's
 * values into it and the Time getters read them. Nothing here locks, so access has to stay on one
 * thread.
 */
#include "engine/time.h"

#include <algorithm>

#include "engine/routine.h"

namespace engine {
namespace {
struct Values {
    double delta = 0, unscaledDelta = 0, time = 0, unscaledTime = 0;
    long frameCount = 0;
    double timeScale = 1, fixedDelta = 0.02, maximumDelta = 1.0 / 3.0;
    bool inFixedStep = false;
};
Values& V() {
    static Values v;
    return v;
}
}  // namespace

namespace detail {
// The frame loop's write access to the values above.
void SetFrameTimes(long frame, double unscaledDelta) {
    auto& v = V();
    v.frameCount = frame;
    v.unscaledDelta = unscaledDelta;
    v.unscaledTime += unscaledDelta;
    // The cap applies before the scale: a 0.5 s frame at scale 2 is cut to 1/3 and gives about
    // 0.667, while unscaledTime still grows by 0.5.
    v.delta = std::min(unscaledDelta, v.maximumDelta) * v.timeScale;
    v.time += v.delta;
}
void SetInFixedStep(bool inStep) {
    V().inFixedStep = inStep;
}
long CurrentFrame() {
    return V().frameCount;
}
double CurrentTime() {
    return V().time;
}
}  // namespace detail

double Time::deltaTime() {
    return V().inFixedStep ? V().fixedDelta * V().timeScale : V().delta;
}
double Time::unscaledDeltaTime() {
    return V().unscaledDelta;
}
double Time::time() {
    return V().time;
}
double Time::unscaledTime() {
    return V().unscaledTime;
}
long Time::frameCount() {
    return V().frameCount;
}
double Time::timeScale() {
    return V().timeScale;
}
void Time::SetTimeScale(double scale) {
    // A negative scale is stored as 0, which stops scaled time.
    V().timeScale = std::max(0.0, scale);
}
double Time::fixedDeltaTime() {
    return V().fixedDelta;
}
void Time::SetFixedDeltaTime(double seconds) {
    V().fixedDelta = std::max(1e-4, seconds);
}
double Time::maximumDeltaTime() {
    return V().maximumDelta;
}
void Time::SetMaximumDeltaTime(double seconds) {
    // Measured against the fixed step in force now: with 0.02, a request for 0.01 stores 0.02.
    V().maximumDelta = std::max(V().fixedDelta, seconds);
}
void Time::Reset() {
    V() = Values{};
}

}  // namespace engine
