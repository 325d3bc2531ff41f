// Grid cells: the ground tiles that the mask, outline and path-line features draw as instanced quads.
//
// A cell carries a world position, its instance matrix (the cell quad's local-to-world transform) and
// one (GridCell) or two independent (SecondGridCell) visibility values that only ever rise, from 0 to 1,
// either at once or over a fade that the cell's manager component runs. The code loaded at run time
// creates, changes and registers cells, on the main thread; cells are compared by identity.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector3.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace render {

class GridCell : public engine::Object {
  public:
    // manager runs the fade; without one (or once it is gone) a toggle shows the cell at once.
    GridCell(engine::Component* manager, engine::Vector3 worldPos, const engine::Matrix4x4& transformMatrix);

    // Free for the creator; the client never reads it.
    std::string Name;

    float Visibility() const { return visibility_; }
    engine::Vector3 Position() const { return position_; }
    const engine::Matrix4x4& TransformMatrix() const { return transformMatrix_; }
    void SetTransformMatrix(const engine::Matrix4x4& m) { transformMatrix_ = m; }

    // Starts the fade towards 1 the first time it is asked for; later calls do nothing.
    void ToggleVisibility();
    // Visible at once (value 1).
    void SetVisibility();

  private:
    engine::Routine AnimateVisibility(float targetVal);

    engine::Ref<engine::Component> _manager;
    float visibility_ = 0;
    engine::Vector3 position_;
    engine::Matrix4x4 transformMatrix_;
    bool isVisible = false;
};

class SecondGridCell : public engine::Object {
  public:
    SecondGridCell(engine::Component* manager, engine::Vector3 worldPos,
                   const engine::Matrix4x4& transformMatrix);

    std::string Name;

    float Visibility() const { return visibility_; }
    float SecondLayerVisibility() const { return secondLayerVisibility_; }
    engine::Vector3 Position() const { return position_; }
    const engine::Matrix4x4& TransformMatrix() const { return transformMatrix_; }
    void SetTransformMatrix(const engine::Matrix4x4& m) { transformMatrix_ = m; }

    // The first layer.
    void ToggleVisibility();
    void SetVisibility();
    // The second layer, independent of the first.
    void ToggleSecondVisibility();
    void SetSecondVisibility();

  private:
    engine::Routine AnimateVisibility(float targetVal);
    engine::Routine AnimateSecondVisibility(float targetVal);

    engine::Ref<engine::Component> _manager;
    float visibility_ = 0;
    float secondLayerVisibility_ = 0;
    engine::Vector3 position_;
    engine::Matrix4x4 transformMatrix_;
    bool isVisible = false;
    bool isSecondVisible = false;
};

}  // namespace render
