// The UI camera and canvas root that a start scene sets on its entry component (Main, MainBattleTest,
// EditorMain). The scene description gives each as the path of a scene object (fields "UICamera" and
// "UICanvasRoot", e.g. "UI/UICamera"); they are looked up at the component's first frame, when every
// object of the scene carries its components. The client itself reads neither; code loaded at run
// time may. A path that names nothing, or an object without a camera, leaves the reference empty.
#pragma once

#include <string>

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
    void ResolveUIReferences();

  private:
    std::string cameraPath_;
    std::string canvasRootPath_;
};

}  // namespace frame
