// UIFollow3DGo: keeps a UI element over a scene object. Late in every frame the element moves, in its
// parent's space, to where the scene camera shows the target, as the UI camera sees that place:
//   n = clip of (target + targetTfOffset) in the scene camera, divided by w;
//   q = inverse(uiP × uiV) × n, divided by w;  r = parent's world-to-local × q;
//   local position = (r.x + offset.x, r.y + offset.y, 0).
// The scene camera's depth n.z is carried into the UI camera's space unchanged. While targetTf is not
// set the element keeps its place.
#pragma once

#include "engine/component_fields.h"
#include "engine/graphics/camera.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/native_array.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/transform.h"
#include "render/systems/base_system.h"

namespace render {

// The input record of one component.
struct UIFollow3DGoComponent {
    engine::Vector3 worldPosition;
    engine::Vector3 targetTfOffset;
    engine::Matrix4x4 sceneCameraVMatrix;
    engine::Matrix4x4 sceneCameraPMatrix;
    engine::Matrix4x4 uiCameraVMatrix;
    engine::Matrix4x4 uiCameraPMatrix;
    engine::Matrix4x4 rectWorldToLocalMatrix;
    engine::Vector2 offset;
};

// The job: output i is the local position (x, y) for record i.
struct UIFollow3DGoCalculator {
    engine::NativeArray<UIFollow3DGoComponent> inputs;
    engine::NativeArray<engine::Vector2> outputs;
    void Execute(int index) const { outputs.data()[index] = Place(inputs.data()[index]); }
    static engine::Vector2 Place(const UIFollow3DGoComponent& record);
};

class UIFollow3DGoSystem
    : public LateUpdateSystem<UIFollow3DGoComponent, engine::Vector2, UIFollow3DGoSystem> {
  public:
    void DoCalculation(const engine::NativeArray<UIFollow3DGoComponent>& inputs,
                       const engine::NativeArray<engine::Vector2>& outputs, int counts) override;
};

class UIFollow3DGo : public IComponent<UIFollow3DGoComponent, engine::Vector2> {
  public:
    // Kept for the scripts; the component does not use it.
    engine::Ref<engine::RectTransform> rootCanvasRtf;
    engine::Ref<engine::Transform> targetTf;
    engine::Vector3 targetTfOffset;
    engine::Ref<engine::Camera> worldCamera;
    engine::Ref<engine::Camera> uiCamera;
    engine::Vector2 offset;

    // While targetTf is set and its object not destroyed.
    bool NeedCalculation() override { return targetTf.get() != nullptr; }
    // Throws MissingReference while a camera is not set.
    UIFollow3DGoComponent Authoring() override;
    // Sets the element's local position to (x, y, 0).
    void ApplyChange(const engine::Vector2& value) override;

    void OnEnable() override;
    void OnDisable() override;
    // Scene fields: rootCanvasRtf, targetTf, targetTfOffset (three numbers), worldCamera, uiCamera and
    // offset (two numbers).
    void ReadFields(const engine::ComponentFields& fields) override;
};

}  // namespace render
