/*
 * Computes where UI elements must sit to cover their scene targets, in parallel jobs over plain
 * records. Authoring copies the target, camera and parent state into a record, Place works from
 * that record alone, and ApplyChange writes the resulting position to the transform. Elements join
 * the shared system while enabled and leave it when disabled.
 */
#include "render/systems/ui_follow_3d_go.h"

#include "engine/job_handle.h"

namespace render {

using engine::Vector4;

engine::Vector2 UIFollow3DGoCalculator::Place(const UIFollow3DGoComponent& r) {
    const engine::Vector3 p = r.worldPosition + r.targetTfOffset;
    const Vector4 c = r.sceneCameraPMatrix * (r.sceneCameraVMatrix * Vector4(p, 1));
    // After this division w is 1, as the unprojection below expects of its input.
    const Vector4 n = c * (1 / c.w);
    const engine::Matrix4x4 unproject = (r.uiCameraPMatrix * r.uiCameraVMatrix).inverse();
    Vector4 q = unproject * n;
    // The inverse of a perspective projection leaves w different from 1, so a second division is
    // needed to get a point.
    q = q * (1 / q.w);
    const Vector4 local = r.rectWorldToLocalMatrix * q;
    return {local.x + r.offset.x, local.y + r.offset.y};
}

void UIFollow3DGoSystem::DoCalculation(const engine::NativeArray<UIFollow3DGoComponent>& inputs,
                                       const engine::NativeArray<engine::Vector2>& outputs, int counts) {
    // Complete waits for the jobs, so the outputs are filled on return.
    engine::ScheduleParallelFor(UIFollow3DGoCalculator{inputs, outputs}, counts, 1).Complete();
}

UIFollow3DGoComponent UIFollow3DGo::Authoring() {
    const engine::Transform* parent = transform()->parent();
    return {targetTf->position(),
            targetTfOffset,
            worldCamera->worldToCameraMatrix(),
            worldCamera->projectionMatrix(),
            uiCamera->worldToCameraMatrix(),
            uiCamera->projectionMatrix(),
            parent ? parent->worldToLocalMatrix() : engine::Matrix4x4::identity(),
            offset};
}

void UIFollow3DGo::ApplyChange(const engine::Vector2& value) {
    transform()->SetLocalPosition({value.x, value.y, 0});
}

void UIFollow3DGo::ReadFields(const engine::ComponentFields& fields) {
    // A field that is absent keeps its current value.
    targetTfOffset = fields.GetVector3("targetTfOffset").value_or(targetTfOffset);
    offset = fields.GetVector2("offset").value_or(offset);
    if (auto v = fields.GetObject<engine::RectTransform>("rootCanvasRtf")) rootCanvasRtf = v;
    if (auto v = fields.GetObject<engine::Transform>("targetTf")) targetTf = v;
    if (auto v = fields.GetObject<engine::Camera>("worldCamera")) worldCamera = v;
    if (auto v = fields.GetObject<engine::Camera>("uiCamera")) uiCamera = v;
}

void UIFollow3DGo::OnEnable() {
    if (auto* system = UIFollow3DGoSystem::Instance()) system->Add(this);
}

void UIFollow3DGo::OnDisable() {
    if (auto* system = UIFollow3DGoSystem::Instance()) system->Remove(this);
}

}  // namespace render
