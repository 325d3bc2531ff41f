/*
 * Raises the visibility of grid cells, either at once or by a fade handed to the manager as a
 * coroutine. A flag for each layer records that showing it has begun, while the float holds how
 * far it has come, so the two differ during a fade.
 */
#include "render/features/grid_cell.h"

#include "render/features/visibility_fade.h"

namespace render {
namespace {

// Starts the fade on the manager, or shows the layer at once when there is no manager to run it.
void StartFade(const engine::Ref<engine::Component>& manager, float& value, engine::Routine fade) {
    if (engine::Component* m = manager.get()) {
        m->StartCoroutine(std::move(fade));
    } else {
        // The flag is set whichever way this goes, so a value left at 0 here could not be raised
        // by a later toggle.
        value = 1;
    }
}

}  // namespace

GridCell::GridCell(engine::Component* manager, engine::Vector3 worldPos,
                   const engine::Matrix4x4& transformMatrix)
    : _manager(manager), position_(worldPos), transformMatrix_(transformMatrix) {}

void GridCell::ToggleVisibility() {
    if (!isVisible) StartFade(_manager, visibility_, AnimateVisibility(1));
    isVisible = true;
}

void GridCell::SetVisibility() {
    // Setting the flag as well keeps a later toggle from starting a fade on a cell already shown.
    isVisible = true;
    visibility_ = 1;
}

engine::Routine GridCell::AnimateVisibility(float targetVal) {
    // The routine can outlast this call and holds a bare pointer into the cell, hence the liveness
    // handle beside it.
    return FadeVisibility(liveness(), &visibility_, targetVal);
}

SecondGridCell::SecondGridCell(engine::Component* manager, engine::Vector3 worldPos,
                               const engine::Matrix4x4& transformMatrix)
    : _manager(manager), position_(worldPos), transformMatrix_(transformMatrix) {}

void SecondGridCell::ToggleVisibility() {
    if (!isVisible) StartFade(_manager, visibility_, AnimateVisibility(1));
    isVisible = true;
}

void SecondGridCell::SetVisibility() {
    isVisible = true;
    visibility_ = 1;
}

void SecondGridCell::ToggleSecondVisibility() {
    if (!isSecondVisible) StartFade(_manager, secondLayerVisibility_, AnimateSecondVisibility(1));
    isSecondVisible = true;
}

void SecondGridCell::SetSecondVisibility() {
    isSecondVisible = true;
    secondLayerVisibility_ = 1;
}

engine::Routine SecondGridCell::AnimateVisibility(float targetVal) {
    return FadeVisibility(liveness(), &visibility_, targetVal);
}

engine::Routine SecondGridCell::AnimateSecondVisibility(float targetVal) {
    return FadeVisibility(liveness(), &secondLayerVisibility_, targetVal);
}

}  // namespace render
