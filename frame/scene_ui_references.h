// The UI camera and canvas root that a start scene sets on its entry component (Main, MainBattleTest,
// EditorMain): the fields "UICamera" (an object with a camera) and "UICanvasRoot" (an object's
// transform), resolved when the scene loads; the older plain-text path ("UI/UICamera") is still taken.
// The client itself reads neither; code loaded at run time may.
#pragma once

#include "engine/graphics/camera.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {
class ComponentFields;
}

namespace frame {

class SceneUIReferences {
  public:
    engine::Ref<engine::Camera> UICamera;
    engine::Ref<engine::Transform> UICanvasRoot;

  protected:
    void ReadUIReferences(const engine::ComponentFields& fields);
};

}  // namespace frame
