// HideOutsideView: tells the scripts, through a Lua function, whenever its object's position enters or
// leaves a camera's view widened by a margin (a fraction of the view's width and height on each side).
// The first result after the component was made is always reported, later ones only when they differ.
//
// The test, for c = projection × view × (position, 1): vx = (c.x / c.w + 1) / 2 and likewise vy must lie
// strictly inside (−margin, 1 + margin). NaN fails it; the sign of c.w is not tested, so a point behind
// the camera is judged by its mirrored projection.
#pragma once

#include <optional>

#include "binding/lua_ref.h"
#include "engine/component_fields.h"
#include "engine/graphics/camera.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/native_array.h"
#include "engine/object.h"
#include "render/systems/base_system.h"

namespace render {

// The input record of one component.
struct HideOutsideViewComponent {
    engine::Vector3 worldPosition;
    engine::Matrix4x4 viewMatrix;
    engine::Matrix4x4 projectionMatrix;
    engine::Vector2 marginRate;
};

// The job: output i tells whether record i's position is inside its widened view.
struct HideOutsideViewCalculator {
    engine::NativeArray<HideOutsideViewComponent> inputs;
    engine::NativeArray<bool> outputs;
    void Execute(int index) const { outputs.data()[index] = IsVisible(inputs.data()[index]); }
    static bool IsVisible(const HideOutsideViewComponent& record);
};

class HideOutsideViewSystem : public UpdateSystem<HideOutsideViewComponent, bool, HideOutsideViewSystem> {
  public:
    void DoCalculation(const engine::NativeArray<HideOutsideViewComponent>& inputs,
                       const engine::NativeArray<bool>& outputs, int counts) override;
};

class HideOutsideView : public IComponent<HideOutsideViewComponent, bool> {
  public:
    binding::LuaFunction onVisibilityChange;
    engine::Ref<engine::Camera> worldCamera;
    engine::Vector2 marginRate;

    // True: a joined component is computed every frame.
    bool NeedCalculation() override { return true; }
    // Throws MissingReference while worldCamera is not set.
    HideOutsideViewComponent Authoring() override;
    // Reports value unless it equals the last one reported; a Lua error comes back as binding::LuaError.
    void ApplyChange(const bool& value) override;

    void OnEnable() override;
    void OnDisable() override;
    // Scene fields: worldCamera, marginRate (two numbers). The function is the scripts' to set.
    void ReadFields(const engine::ComponentFields& fields) override;

    // The last visibility reported; none before the first result.
    const std::optional<bool>& isVisible() const { return isVisible_; }

  private:
    std::optional<bool> isVisible_;
};

}  // namespace render
