// CanvasCamera: the camera that draws an interface canvas. The headless layer draws no interface, so the
// camera only maps a screen point to the canvas's own pixels: the canvas fills pixelRect of the screen,
// one canvas pixel per screen pixel.
#pragma once

#include "engine/component.h"
#include "engine/gui.h"

namespace engine {

class CanvasCamera : public Component {
  public:
    GuiRect pixelRect;

    GuiVector2 ScreenToCanvas(GuiVector2 screen) const {
        return {screen.x - pixelRect.x, screen.y - pixelRect.y};
    }
};

}  // namespace engine
