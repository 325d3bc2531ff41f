// Pointer clicks on interface objects: components that implement IPointerClickHandler receive the
// clicks that the input layer (or a test) sends to their object.
#pragma once

#include "engine/gui.h"

namespace engine {

class GameObject;

struct PointerEventData {
    GuiVector2 position;  // screen pixels
};

class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& eventData) = 0;
};

// The player clicked the object: each enabled component on it that handles clicks gets the event, in
// attach order. An exception that leaves a handler is logged and ends only that handler. Main thread.
void ExecutePointerClick(GameObject* target, const PointerEventData& eventData);

}  // namespace engine
