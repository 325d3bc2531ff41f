// Touch input: the touches of the current frame, which tests and headless runs simulate.
//
// There is no touch screen behind it. Simulated touches stay as set until they are set again or cleared,
// so a test sets each frame's touches before it steps the frame.
#pragma once

#include <vector>

#include "engine/gui.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    GuiVector2 position;
    GuiVector2 deltaPosition;  // pixels moved since the touch last changed
    float deltaTime = 0;       // seconds since the touch last changed
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    static int touchCount();
    // The touch at index (0 is the first finger); an index out of range is an error.
    static Touch GetTouch(int index);

    static void SimulateTouches(std::vector<Touch> touches);
    static void ClearTouches();
};

}  // namespace engine
