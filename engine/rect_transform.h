// RectTransform: the Transform of a UI element. A game object gets one in place of its Transform with
// GameObject::UseRectTransform (scenes and scripts: the component type "RectTransform").
#pragma once

#include "engine/transform.h"

namespace engine {

class RectTransform final : public Transform {
  private:
    friend class GameObject;
    RectTransform() = default;
};

}  // namespace engine
