/*
 * Turns bone poses into skin matrices once per frame and hands them to materials through one
 * shared buffer. Start fixes the bone count and makes the arrays and the buffer; LateUpdate then
 * opens the buffer for writing, lets the job fill it and closes it again. LateUpdate and OnDestroy
 * do nothing until Start has set isInit_, because the resources they use are made there.
 */
#include "render/systems/gpu_skinning.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/job_handle.h"

namespace render {

using engine::Matrix4x4;
using engine::Vector4;

void CalculateBonePalette::Execute(int index, const engine::TransformAccess& bone) const {
    // A destroyed bone keeps the entry it had.
    if (index >= bonesCount || !bone.isValid) return;
    // Applied from right to left: bind pose, then bone to world, then world to the component's
    // object. The factors can't be reordered.
    const Matrix4x4 s = worldToLocalMatrix * bone.localToWorldMatrix * binePoses.data()[index];
    // Bone 2 starts at row 6, which is byte 96.
    Vector4* entry = bonePalette + 3 * index;
    entry[0] = s.GetRow(0);
    entry[1] = s.GetRow(1);
    entry[2] = s.GetRow(2);
}

void GpuSkinning::Start() {
    bonesCount_ = static_cast<int>(
        std::min({bindPoses.size(), bones.size(), static_cast<std::size_t>(MAX_BONE_COUNT)}));
    std::vector<engine::Transform*> used;
    // A null bone is pushed as well, so that later bones keep the index of their bind pose.
    for (int i = 0; i < bonesCount_; ++i) used.push_back(bones[static_cast<std::size_t>(i)].get());
    bonesAccessArray_.SetTransforms(used);
    binePosesNative_ = engine::NativeArray<Matrix4x4>(MAX_BONE_COUNT);
    bonePalette_ = std::make_shared<engine::GraphicsBuffer>(MAX_BONE_COUNT * 3, 16);
    isInit_ = true;
    std::copy_n(bindPoses.begin(), bonesCount_, binePosesNative_.data());
    for (const auto& ref : meshRenderers) {
        engine::MeshRenderer* renderer = ref.get();
        if (!renderer || !renderer->gameObject()->activeInHierarchy()) continue;
        for (const auto& material : renderer->materials()) InitMaterial(material);
    }
}

void GpuSkinning::ReadFields(const engine::ComponentFields& fields) {
    if (auto v = fields.GetObjects<engine::Transform>("bones")) bones = std::move(*v);
    if (auto v = fields.GetObjects<engine::MeshRenderer>("meshRenderers")) meshRenderers = std::move(*v);
    if (auto v = fields.GetNumbers("bindPoses")) {
        bindPoses.clear();
        // An incomplete matrix at the end is dropped: 40 numbers give two matrices and the last 8
        // are ignored.
        for (std::size_t i = 0; i + 16 <= v->size(); i += 16)
            bindPoses.push_back(Matrix4x4::FromColumnMajor(v->data() + i));
    }
}

void GpuSkinning::InitMaterial(const std::shared_ptr<engine::Material>& material) {
    if (!material || !bonePalette_ || bonesCount_ == 0) return;
    material->SetConstantBuffer(kBufferName, bonePalette_, 0, bonesCount_ * kBoneBytes);
}

void GpuSkinning::LateUpdate() {
    if (!isInit_) return;
    CalculateBonePalette job;
    job.worldToLocalMatrix = transform()->worldToLocalMatrix();
    job.binePoses = binePosesNative_;
    job.bonesCount = bonesCount_;
    job.bonePalette = bonePalette_->BeginWrite<Vector4>(0, bonesCount_ * 3).data();
    // The wait is needed: the job writes through the pointer from BeginWrite, so it must be done
    // before EndWrite.
    engine::ScheduleReadOnly(job, bonesAccessArray_, 1).Complete();
    bonePalette_->EndWrite(bonesCount_ * 3);
}

void GpuSkinning::OnDestroy() {
    if (!isInit_) return;
    bonesAccessArray_.SetTransforms({});
    binePosesNative_.Dispose();
    bonePalette_->Release();
}

}  // namespace render
