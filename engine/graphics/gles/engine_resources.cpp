/*
 * Translates engine textures, meshes, shaders, pass states and target descriptors into the plain
 * structures the GLES replay works with. The state and descriptor conversions keep nothing between
 * calls. ResourceTranslator caches its results by instance id and hands out the same object until
 * the source data changes; then a new object with a higher upload count takes its place, and
 * holders of the old one keep it unchanged. ReadPixels goes the other way, from a replayed target
 * to an engine texture.
 */
#include "engine/graphics/gles/engine_resources.h"

#include <GLES3/gl3.h>


namespace engine::gles {

namespace {

GLenum CompareOf(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LessEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GreaterEqual:
            return GL_GEQUAL;
        // Disabled becomes a test that passes for every fragment. In GL, switching the depth test
        // off would also stop depth writes.
        case CompareFunction::Disabled:
        case CompareFunction::Always:
            return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

GLenum OpOf(StencilOp op) {
    switch (op) {
        case StencilOp::Keep:
            return GL_KEEP;
        case StencilOp::Zero:
            return GL_ZERO;
        case StencilOp::Replace:
            return GL_REPLACE;
        // The saturating forms stop at the limits while the wrapping ones roll over: in an 8-bit
        // stencil 255 stays 255 here, but goes to 0 with GL_INCR_WRAP.
        case StencilOp::IncrementSaturate:
            return GL_INCR;
        case StencilOp::DecrementSaturate:
            return GL_DECR;
        case StencilOp::Invert:
            return GL_INVERT;
        case StencilOp::IncrementWrap:
            return GL_INCR_WRAP;
        case StencilOp::DecrementWrap:
            return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

void SetStencil(DrawState& d, const StencilState& s, int reference) {
    d.stencil = s.enabled;
    d.stencilReference = reference;
    d.stencilReadMask = s.readMask;
    d.stencilWriteMask = s.writeMask;
    // The order is compare, pass, fail, depth fail, unlike glStencilOpSeparate, which takes fail,
    // depth fail, pass.
    d.front = {CompareOf(s.compareFront), OpOf(s.passFront), OpOf(s.failFront), OpOf(s.zFailFront)};
    d.back = {CompareOf(s.compareBack), OpOf(s.passBack), OpOf(s.failBack), OpOf(s.zFailBack)};
}

}  // namespace

TargetDescriptor DescriptorOf(const RenderTextureDescriptor& descriptor) {
    RenderTextureDescriptor r = descriptor.Resolved();
    TargetDescriptor d;
    d.width = r.width;
    d.height = r.height;
    d.format = r.colorFormat == RenderTextureFormat::Depth ? "" : RenderTextureFormatName(r.colorFormat);
    d.depthBits = r.depthBufferBits;
    d.stencil = r.stencilBits > 0;
    d.bilinear = r.filterMode != FilterMode::Point;
    return d;
}

DrawState DrawStateOf(const PassState& pass, const RenderStateBlock* override) {
    DrawState d;
    d.cull = pass.cull == CullMode::Off     ? DrawState::Cull::Off
             : pass.cull == CullMode::Front ? DrawState::Cull::Front
                                            : DrawState::Cull::Back;
    d.depthWrite = pass.zWrite;
    d.depthTest = CompareOf(pass.zTest);
    d.blend = pass.blend == BlendMode::Alpha      ? DrawState::Blend::Alpha
              : pass.blend == BlendMode::Additive ? DrawState::Blend::Additive
                                                  : DrawState::Blend::Opaque;
    // An override replaces the pass's stencil state and reference as a whole; nothing is merged. A
    // block without the stencil bit in its mask has no effect here.
    if (override && (override->mask & RenderStateBlock::kStencil))
        SetStencil(d, override->stencilState, override->stencilReference);
    else
        SetStencil(d, pass.stencil, pass.stencilReference);
    return d;
}

std::shared_ptr<const ReplayTexture> ResourceTranslator::Texture(const Texture2D& texture) {
    auto pixels = texture.uploadedPixels();
    auto& slot = textures_[texture.instanceId()];
    // A fresh slot has no built object, so testing that first keeps a texture without pixels from
    // matching the empty slot.
    if (slot.second && slot.first == pixels) return slot.second;
    auto t = std::make_shared<ReplayTexture>();
    t->id = texture.instanceId();
    t->format = TextureFormatName(texture.format());
    t->width = texture.width();
    t->height = texture.height();
    t->bilinear = texture.filterMode() != FilterMode::Point;
    t->pixels = pixels;
    t->uploadCount = slot.second ? slot.second->uploadCount + 1 : 1;
    slot = {pixels, t};
    return t;
}

std::shared_ptr<const ReplayMesh> ResourceTranslator::Mesh(int id,
                                                           const std::shared_ptr<const MeshData>& data) {
    auto& slot = meshes_[id];
    // Compares the pointer, not the contents, so changed geometry must arrive as a new MeshData to
    // be picked up.
    if (slot.second && slot.first == data) return slot.second;
    auto m = std::make_shared<ReplayMesh>();
    m->id = id;
    m->uploadCount = slot.second ? slot.second->uploadCount + 1 : 1;
    // Missing data still gives a mesh, only an empty one, which is cached like the others.
    if (data) {
        m->positions.reserve(data->vertices.size() * 3);
        for (const auto& v : data->vertices) m->positions.insert(m->positions.end(), {v.x, v.y, v.z});
        for (const auto& n : data->normals) m->normals.insert(m->normals.end(), {n.x, n.y, n.z});
        for (const auto& uv : data->uv) m->uvs.insert(m->uvs.end(), {uv.x, uv.y});
        for (const auto& sub : data->subMeshes) {
            // The start is the number of indices gathered so far: sub-meshes of 6 and 3 indices
            // give the ranges 0, 6 and 6, 3.
            GlSubMesh range{static_cast<std::uint32_t>(m->indices.size()),
                            static_cast<std::uint32_t>(sub.size())};
            for (auto index : sub) {
                // Checked before the cast, which would turn -1 into 4294967295. The slot is filled
                // only after the loops, so a throw leaves an earlier mesh in place.
                if (index < 0) throw GlesError("mesh " + std::to_string(id) + ": a negative index");
                m->indices.push_back(static_cast<std::uint32_t>(index));
            }
            m->subMeshes.push_back(range);
        }
    }
    // Holding the data also keeps its address from being reused by a later MeshData, which the
    // pointer comparison relies on.
    slot = {data, m};
    return m;
}

std::shared_ptr<const ReplayShader> ResourceTranslator::Shader(const engine::Shader& shader) {
    // Built once per instance id; unlike textures and meshes, there is no comparison with the
    // source afterwards.
    auto& slot = shaders_[shader.instanceId()];
    if (slot) return slot;
    slot = std::make_shared<ReplayShader>();
    slot->id = shader.instanceId();
    slot->name = shader.name();
    for (const auto& pass : shader.passes()) slot->passes.push_back(pass.program);
    return slot;
}

std::shared_ptr<Texture2D> ReadPixels(GlesReplayer& replayer, const TargetRef& target, std::string name) {
    RgbaImage image = replayer.ReadBack(target);
    // The image is top row first; a Texture2D keeps its bottom row first.
    FlipRows(image);
    // The pixels are moved into the texture here, so the rows must already be in their final
    // order.
    auto texture = std::make_shared<Texture2D>(image.width, image.height, TextureFormat::RGBA32,
                                               std::move(image.pixels), std::move(name));
    texture->Apply(false, false);
    return texture;
}

}  // namespace engine::gles
