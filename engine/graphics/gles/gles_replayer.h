// GlesReplayer: executes replay frames on the GL device and keeps what outlives a frame: uploaded
// textures and meshes, linked programs, render textures, the pool of temporary targets, the global
// properties and the screen (an offscreen target of the frame's screen size).
//
// A command that cannot be carried out (a shader that does not compile, a texture format the backend
// lacks, a target of an impossible size, a draw into a target that was never made) is skipped with
// one error text in the report; the rest of the frame goes on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/graphics/gles/gl_mesh.h"
#include "engine/graphics/gles/gl_program.h"
#include "engine/graphics/gles/gl_texture.h"
#include "engine/graphics/gles/gles_device.h"
#include "engine/graphics/gles/replay_frame.h"
#include "engine/graphics/gles/rgba_image.h"

namespace engine::gles {

class GlesReplayer {
  public:
    // The largest instance count of one draw.
    static constexpr int kMaxInstances = 1023;
    // The most per-instance float arrays one draw may carry.
    static constexpr int kMaxInstanceArrays = 8;

    explicit GlesReplayer(GlesDevice& device);
    ~GlesReplayer();
    GlesReplayer(const GlesReplayer&) = delete;
    GlesReplayer& operator=(const GlesReplayer&) = delete;

    ReplayReport Replay(const ReplayFrame& frame);

    // The pixels of the screen, of a render texture or of a temporary target still held, top row
    // first as the image shows (whatever the clip convention). Throws GlesError for a target it does
    // not hold (a render texture no frame drew into or sampled, or one released).
    RgbaImage ReadBack(const TargetRef& target);

    // How many times textures and meshes were handed to GL since the replayer was made.
    int textureUploads() const { return textureUploads_; }
    int meshUploads() const { return meshUploads_; }
    // Temporary targets made (not taken from the pool) since the replayer was made.
    int temporariesMade() const { return temporariesMade_; }
    // Meshes held in GL buffers now; one no frame drew in the last kMeshFrames replays is let go.
    size_t meshesHeld() const { return meshes_.size(); }
    // Textures and render targets of render textures held now; a frame that releases one lets it go.
    size_t texturesHeld() const { return textures_.size(); }
    size_t renderTexturesHeld() const { return renderTextures_.size(); }
    static constexpr long kMeshFrames = 3;

  private:
    struct CachedTexture {
        std::unique_ptr<GlTexture> texture;
        int uploadCount = -1;
    };
    struct CachedMesh {
        std::unique_ptr<GlMesh> mesh;
        int uploadCount = -1;
        long lastFrame = 0;  // the last replay that drew it
    };
    struct CachedProgram {
        std::string source;
        std::unique_ptr<GlProgram> program;
        std::string error;  // the compile or link failure, kept so it is not retried every draw
    };
    struct PooledTarget {
        TargetDescriptor descriptor;
        std::unique_ptr<GlRenderTarget> target;
    };
    struct Held {
        std::unique_ptr<GlRenderTarget> target;  // null when it could not be made
        TargetDescriptor descriptor;
        std::string error;
    };

    void Execute(const replay::GetTemporary& c);
    void Execute(const replay::ReleaseTemporary& c);
    void Execute(const replay::SetTarget& c);
    void Execute(const replay::Clear& c);
    void Execute(const replay::SetGlobal& c);
    void Execute(const replay::SetViewProjection& c);
    void Execute(const replay::SetInvertCulling& c);
    void Execute(const replay::Blit& c);
    void Execute(const replay::Draw& c);

    // The framebuffer a reference draws into; throws GlesError when there is none.
    GlRenderTarget& DrawTarget(const TargetRef& ref);
    // The GL texture a reference samples; throws GlesError when there is none.
    const GlTexture& SampledTexture(const TargetRef& ref);
    const GlTexture& Upload(const ReplayTexture& texture);
    const GlMesh& Upload(const ReplayMesh& mesh);
    const GlProgram& Program(const ReplayShader& shader, int pass);
    GlRenderTarget& RenderTexture(int id, const TargetDescriptor& d);
    void EnsureScreen(int width, int height);
    // Whether a target's first memory row is the image's top: only the screen, under the upper-left
    // convention; every texture holds its image bottom row first.
    bool TopFirst(const GlRenderTarget* target) const;

    void BindTarget(GlRenderTarget& target, int x, int y, int width, int height);
    void ApplyState(const DrawState& state, bool forceNoCull);
    // Sets every uniform and block the program reads from the properties, then the globals.
    void BindProperties(const GlProgram& program, const std::vector<Property>& properties,
                        const std::string& what);
    void BindInstances(const GlProgram& program, const replay::Draw& draw);

    GlesDevice& device_;
    bool upperLeft_ = false;
    std::unique_ptr<GlRenderTarget> screen_;
    GlRenderTarget* current_ = nullptr;
    int viewport_[4] = {0, 0, 0, 0};
    glm::mat4 view_{1.0f};
    glm::mat4 projection_{1.0f};
    bool invertCulling_ = false;
    ReplayReport* report_ = nullptr;

    std::unordered_map<std::string, Property> globals_;
    std::unordered_map<int, CachedTexture> textures_;
    std::unordered_map<int, CachedMesh> meshes_;
    std::map<std::pair<int, int>, CachedProgram> programs_;
    std::unordered_map<int, PooledTarget> renderTextures_;
    std::unordered_map<int, Held> held_;
    std::vector<PooledTarget> pool_;
    std::unique_ptr<GlTexture> white_;
    std::unique_ptr<GlProgram> copy_;
    std::unique_ptr<GlMesh> fullTriangle_;
    std::unique_ptr<GlMesh> fullTriangleFlipped_;
    std::unique_ptr<GlRenderTarget> scratch_;  // a blit's copy of its source when it draws into it
    unsigned instanceMatrices_ = 0;
    unsigned instanceFloats_ = 0;
    std::vector<unsigned> uniformBuffers_;
    std::vector<std::uint8_t> blockPadding_;  // a block recorded short, padded with zeros
    int textureUploads_ = 0;
    int meshUploads_ = 0;
    int temporariesMade_ = 0;
    long replays_ = 0;
};

}  // namespace engine::gles
