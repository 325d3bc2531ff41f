// FrameTranslator: a frame record in the replay's form. Cameras become a target, a viewport and
// their view and device projection; claims and releases of pooled targets become temporaries by pool
// slot; every draw carries its property block's values, then its material's, then the globals as
// they were when it was recorded; a property block's float arrays become the per-instance arrays of
// an instanced draw. A texture or render texture whose engine object is gone is released by the
// first frame that does not use it, so the backend and the translator let go of it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/graphics/frame_record.h"
#include "engine/graphics/gles/engine_resources.h"
#include "engine/graphics/gles/replay_frame.h"
#include "engine/object.h"

namespace engine::gles {

class FrameTranslator {
  public:
    // The frame for a screen of that size, with matrices recorded for the given clip convention.
    ReplayFrame Translate(const FrameRecord& record, int screenWidth, int screenHeight,
                          bool upperLeftClip = false);

    ResourceTranslator& resources() { return resources_; }

  private:
    struct Context;  // the state of one camera's records while they are translated
    gles::TargetRef Target(const engine::TargetRef& ref);
    gles::TargetRef Sampled(const RenderTargetIdentifier& id, Context& context);
    Property Convert(int id, const PropertyValue& value, Context& context);
    void AddProperties(const PropertyMap* map, Context& context, std::vector<Property>& out);
    std::shared_ptr<const ReplayMesh> Mesh(const std::shared_ptr<const MeshData>& data);
    // Marks a texture as used by this frame.
    void Use(const std::shared_ptr<Texture>& texture);

    ResourceTranslator resources_;
    struct KnownMesh {
        std::shared_ptr<const MeshData> data;  // held, so the address is not reused while known
        std::shared_ptr<const ReplayMesh> mesh;
        long lastFrame = 0;
    };
    std::unordered_map<const MeshData*, KnownMesh> meshes_;
    struct KnownTexture {
        Ref<const Texture> texture;  // reads as null once the texture is destroyed
        long lastFrame = 0;
    };
    std::unordered_map<int, KnownTexture> textures_;
    int nextMeshId_ = 1;
    long frames_ = 0;
};

}  // namespace engine::gles
