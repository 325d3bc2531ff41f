// RenderTargetIdentifier: how commands name a render target or a texture to sample: the rendering
// camera's own target, a pooled temporary target by its property id, or a texture object. A temporary
// published as a global texture also keeps the pool slot it named then, since passes that run in one
// camera's frame may hold the same id at once, each its own target.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/graphics/shader_ids.h"
#include "engine/graphics/texture.h"

namespace engine {

enum class BuiltinRenderTextureType { CameraTarget };

struct RenderTargetIdentifier {
    enum class Kind { None, CameraTarget, Temporary, Texture };

    Kind kind = Kind::None;
    int nameId = 0;                    // Temporary: the property id it was claimed under
    int slot = -1;                     // Temporary: the pool slot it was bound to, or -1 for the newest claim
    std::shared_ptr<Texture> texture;  // Texture: the texture or render texture

    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(BuiltinRenderTextureType) : kind(Kind::CameraTarget) {}
    // A temporary target by its property id.
    RenderTargetIdentifier(int id) : kind(Kind::Temporary), nameId(id) {}
    RenderTargetIdentifier(std::string_view name) : kind(Kind::Temporary), nameId(PropertyToID(name)) {}
    template <class T>
    requires std::is_base_of_v<Texture, T> RenderTargetIdentifier(std::shared_ptr<T> t)
        : kind(t ? Kind::Texture : Kind::None), texture(std::move(t)) {}

    bool valid() const { return kind != Kind::None; }
    friend bool operator==(const RenderTargetIdentifier& a, const RenderTargetIdentifier& b) {
        return a.kind == b.kind && a.nameId == b.nameId && a.slot == b.slot && a.texture == b.texture;
    }
};

// The claim an identifier names among a camera's held claims (each with nameId and slot, in claim
// order): its own slot while still held under its id, else the id's newest claim; null when the id is
// not held.
template <class Claim>
const Claim* FindClaim(const std::vector<Claim>& held, const RenderTargetIdentifier& id) {
    const Claim* newest = nullptr;
    for (const Claim& h : held) {
        if (h.nameId != id.nameId) continue;
        if (h.slot == id.slot) return &h;
        newest = &h;
    }
    return newest;
}

}  // namespace engine
