// Transform jobs: a parallel job over a set of transforms, each index reading its transform's pose.
//
// The workers never touch the scene graph: when the job is scheduled, the main thread takes one
// TransformAccess per transform (the pose as it is then), and Execute(index, access) reads that copy.
#pragma once

#include <vector>

#include "engine/job_handle.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/native_array.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

// One transform's pose; isValid is false (and the pose the identity) for a destroyed or missing one.
struct TransformAccess {
    bool isValid = false;
    Vector3 position;
    Quaternion rotation;
    Vector3 localPosition;
    Quaternion localRotation;
    Vector3 localScale = Vector3::one();
    Matrix4x4 localToWorldMatrix = Matrix4x4::identity();
    Matrix4x4 worldToLocalMatrix = Matrix4x4::identity();
};

class TransformAccessArray {
  public:
    TransformAccessArray() = default;
    explicit TransformAccessArray(const std::vector<Transform*>& transforms) {
        for (Transform* t : transforms) Add(t);
    }

    int length() const { return static_cast<int>(transforms_.size()); }
    void Add(Transform* transform) { transforms_.emplace_back(transform); }
    void SetTransforms(const std::vector<Transform*>& transforms) {
        transforms_.clear();
        for (Transform* t : transforms) Add(t);
    }
    // Null for a destroyed transform.
    Transform* operator[](int index) const { return transforms_.at(static_cast<std::size_t>(index)).get(); }

    // The poses now, one per transform (main thread).
    NativeArray<TransformAccess> Snapshot() const {
        NativeArray<TransformAccess> out(length());
        for (int i = 0; i < length(); ++i) {
            Transform* t = (*this)[i];
            if (!t) continue;
            TransformAccess& a = out[i];
            a.isValid = true;
            a.position = t->position();
            a.rotation = t->rotation();
            a.localPosition = t->localPosition();
            a.localRotation = t->localRotation();
            a.localScale = t->localScale();
            a.localToWorldMatrix = t->localToWorldMatrix();
            // What worldToLocalMatrix() computes, without walking the parents a second time.
            a.worldToLocalMatrix = a.localToWorldMatrix.inverse();
        }
        return out;
    }

  private:
    std::vector<Ref<Transform>> transforms_;
};

// Schedules job.Execute(index, access) for every transform of the array, reading the poses as they
// are at this call, in batches of batchSize. Main thread only.
template <class Job>
JobHandle ScheduleReadOnly(const Job& job, const TransformAccessArray& transforms, int batchSize) {
    struct Over {
        Job job;
        NativeArray<TransformAccess> poses;
        void Execute(int index) { job.Execute(index, poses[index]); }
    };
    NativeArray<TransformAccess> poses = transforms.Snapshot();
    const int n = poses.Length();
    return ScheduleParallelFor(Over{job, std::move(poses)}, n, batchSize);
}

}  // namespace engine
