// GpuSkinning: the component of a skinned model drawn by plain mesh renderers whose shaders skin. Late in
// every frame a transform job computes one 3 × 4 matrix per bone, relative to the component's object,
//   S_i = (top three rows of the object's world-to-local) × (bone i's local-to-world) × bindPose_i,
// straight into the constant buffer the materials read as "BonesCBuffer": bone i is the 48 bytes from
// byte 48 × i, rows 0, 1 and 2 of S_i as four floats each (x, y, z coefficients and the constant).
//
// On its first frame the component takes bonesCount = min(bones, bindPoses, MAX_BONE_COUNT) bones, makes
// the buffer (MAX_BONE_COUNT bones, zero-filled) and binds it to the own materials of every listed
// renderer whose object is active then. Entries from bonesCount on stay zero; a bone whose transform was
// destroyed keeps the entry it had.
#pragma once

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/component_fields.h"
#include "engine/graphics/graphics_buffer.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector4.h"
#include "engine/native_array.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/transform_access_array.h"

namespace render {

// The job: entry i of the palette from bone i's pose.
struct CalculateBonePalette {
    engine::Matrix4x4 worldToLocalMatrix;  // only the top three rows are used
    engine::NativeArray<engine::Matrix4x4> binePoses;
    engine::Vector4* bonePalette = nullptr;  // three rows per bone
    int bonesCount = 0;
    void Execute(int index, const engine::TransformAccess& bone) const;
};

class GpuSkinning : public engine::Component {
  public:
    static constexpr int MAX_BONE_COUNT = 100;
    static constexpr const char* kBufferName = "BonesCBuffer";
    // Bytes per bone: three rows of four floats.
    static constexpr int kBoneBytes = 48;

    std::vector<engine::Ref<engine::Transform>> bones;
    std::vector<engine::Matrix4x4> bindPoses;
    std::vector<engine::Ref<engine::MeshRenderer>> meshRenderers;

    // Binds the palette to the material as "BonesCBuffer", bonesCount × 48 bytes from byte 0. Before
    // the first frame (no palette yet), for no bones, or for a null material it does nothing.
    void InitMaterial(const std::shared_ptr<engine::Material>& material);

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // Scene fields: bones (transforms), bindPoses (16 numbers per matrix, column by column, as a material's matrices) and meshRenderers.
    void ReadFields(const engine::ComponentFields& fields) override;

    bool isInit() const { return isInit_; }
    int bonesCount() const { return bonesCount_; }
    const std::shared_ptr<engine::GraphicsBuffer>& bonePalette() const { return bonePalette_; }

  private:
    bool isInit_ = false;
    int bonesCount_ = 0;
    engine::TransformAccessArray bonesAccessArray_;
    engine::NativeArray<engine::Matrix4x4> binePosesNative_;
    std::shared_ptr<engine::GraphicsBuffer> bonePalette_;
};

}  // namespace render
