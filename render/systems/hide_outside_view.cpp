/*
 * Tests positions against camera views in a parallel job and reports changes to Lua. An enabled
 * component joins the system, whose pass takes a record from Authoring, runs IsVisible on it in
 * DoCalculation and hands the answer to ApplyChange.
 */
#include "render/systems/hide_outside_view.h"

#include "engine/job_handle.h"
#include "engine/transform.h"

namespace render {

bool HideOutsideViewCalculator::IsVisible(const HideOutsideViewComponent& r) {
    const engine::Vector4 c = r.projectionMatrix * (r.viewMatrix * engine::Vector4(r.worldPosition, 1));
    const float vy = (c.y / c.w + 1) * 0.5f;
    const float vx = (c.x / c.w + 1) * 0.5f;
    // With a margin of 0.1, c.x / c.w = 1.1 gives vx = 1.05 and passes, while 1.3 gives 1.15 and
    // fails.
    return vy > -r.marginRate.y && vx > -r.marginRate.x && vx < 1 + r.marginRate.x && vy < 1 + r.marginRate.y;
}

void HideOutsideViewSystem::DoCalculation(const engine::NativeArray<HideOutsideViewComponent>& inputs,
                                          const engine::NativeArray<bool>& outputs, int counts) {
    engine::ScheduleParallelFor(HideOutsideViewCalculator{inputs, outputs}, counts, 1).Complete();
}

HideOutsideViewComponent HideOutsideView::Authoring() {
    return {transform()->position(), worldCamera->worldToCameraMatrix(), worldCamera->projectionMatrix(),
            marginRate};
}

void HideOutsideView::ApplyChange(const bool& value) {
    if (isVisible_ && *isVisible_ == value) return;
    // Stored before the call, so a Lua function that fails is not called again for the same value
    // on the next frame.
    isVisible_ = value;
    if (onVisibilityChange) onVisibilityChange.Call(value);
}

void HideOutsideView::ReadFields(const engine::ComponentFields& fields) {
    marginRate = fields.GetVector2("marginRate").value_or(marginRate);
    if (auto camera = fields.GetObject<engine::Camera>("worldCamera")) worldCamera = camera;
}

void HideOutsideView::OnEnable() {
    if (auto* system = HideOutsideViewSystem::Instance()) system->Add(this);
}

void HideOutsideView::OnDisable() {
    if (auto* system = HideOutsideViewSystem::Instance()) system->Remove(this);
}

}  // namespace render
