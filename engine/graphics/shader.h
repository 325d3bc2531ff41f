// Shader: a named set of passes, each with its pass tags and fixed-function state, a default render
// queue and whether it supports instancing; and the global shader properties every draw sees.
//
// The program text of a pass belongs to whichever device replays the frame; the engine only carries it.
// A loaded shader can be found by name while something holds it.
//
// Bundle entry (JSON):
//   {"renderQueue": 2000, "instancing": true,
//    "passes": [{"name": "Main", "tags": {"LightMode": "Forward"}, "cull": "Back", "zWrite": true,
//                "zTest": "LessEqual", "blend": "Opaque",
//                "stencil": {"ref": 8, "readMask": 255, "writeMask": 255, "comp": "Always",
//                            "pass": "Replace", "fail": "Keep", "zFail": "Keep"},
//                "program": "..."}]}
// The shader's name is its asset's name; a shader needs at least one pass. A pass without a "LightMode"
// tag carries the default unlit tag.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/graphics/render_state.h"
#include "engine/graphics/shader_ids.h"
#include "engine/graphics/shader_properties.h"

namespace engine {

// Render queues: opaque geometry up to 2500, transparent after it.
namespace RenderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kGeometryLast = 2500;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
inline constexpr int kMax = 5000;
}  // namespace RenderQueue

struct ShaderPass {
    std::string name;
    ShaderTagId lightMode;                    // the "LightMode" tag (the default unlit tag when untagged)
    std::map<std::string, std::string> tags;  // every tag as written
    PassState state;
    std::string program;  // for the replaying device
};

class Shader : public Asset {
  public:
    static constexpr int kMaxPasses = 64;

    // Throws std::invalid_argument for a shader without passes (or with more than kMaxPasses).
    Shader(std::string name, std::vector<ShaderPass> passes, int renderQueue = RenderQueue::kGeometry,
           bool supportsInstancing = false);
    // A shader that Find can see.
    static std::shared_ptr<Shader> Create(std::string name, std::vector<ShaderPass> passes,
                                          int renderQueue = RenderQueue::kGeometry, bool supportsInstancing = false);
    // The most recently created live shader of that name; null when there is none.
    static std::shared_ptr<Shader> Find(std::string_view name);

    int instanceId() const { return instanceId_; }
    int passCount() const { return static_cast<int>(passes_.size()); }
    const ShaderPass& pass(int index) const { return passes_.at(static_cast<std::size_t>(index)); }
    const std::vector<ShaderPass>& passes() const { return passes_; }
    // The index of the first pass with the LightMode tag, or -1.
    int FindPassByTag(ShaderTagId tag) const;
    // The index of the pass with that name, or -1.
    int FindPass(std::string_view passName) const;
    int renderQueue() const { return renderQueue_; }
    bool supportsInstancing() const { return supportsInstancing_; }

    // Global properties, seen by every draw whose material and property block lack the property.
    static void SetGlobalFloat(int id, float value);
    static void SetGlobalVector(int id, Vector4 value);
    static void SetGlobalColor(int id, Color value) { SetGlobalVector(id, value.ToVector4()); }
    static void SetGlobalMatrix(int id, const Matrix4x4& value);
    static void SetGlobalTexture(int id, RenderTargetIdentifier value);
    static void SetGlobalFloatArray(int id, std::vector<float> values);
    static float GetGlobalFloat(int id);
    static Vector4 GetGlobalVector(int id);
    static Matrix4x4 GetGlobalMatrix(int id);
    static RenderTargetIdentifier GetGlobalTexture(int id);
    static PropertySheet& globals();
    // Forgets every global (tests).
    static void ResetGlobals();

  private:
    std::vector<ShaderPass> passes_;
    int renderQueue_;
    bool supportsInstancing_;
    int instanceId_;
};

// Parses a shader entry (see above); throws std::runtime_error with the reason.
std::shared_ptr<Shader> ParseShader(const std::string& assetName, const std::vector<std::uint8_t>& bytes);

}  // namespace engine
