/*
 * Turns the recorded camera commands of one frame into a flat list of replay commands. Translate
 * walks the cameras in order and gives each a fresh Context, which resolves temporary names to
 * pool slots as claims and releases go by, so records have to be handled in recorded order. Target
 * converts references whose slot is already settled, while Sampled looks up the names found in
 * property values. Mesh and Use stamp what a frame touches with the shared counter frames_, and
 * the sweep at the end of Translate compares those stamps to decide what to let go.
 */
#include "engine/graphics/gles/frame_translator.h"

#include <cmath>

#include "engine/graphics/graphics_buffer.h"

namespace engine::gles {

namespace {

glm::vec4 Vec(Vector4 v) {
    return {v.x, v.y, v.z, v.w};
}
glm::vec4 Vec(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Describes a target from the reference stored in a record, whereas gles::DescriptorOf works from
// a render texture's own descriptor. A depth-only target gets an empty format name, which stands
// for no colour, and the pipeline's default becomes ARGB32. Any stencil bits at all count as a
// stencil, and any filter other than Point counts as bilinear.
TargetDescriptor DescriptorOf(const engine::TargetRef& ref) {
    TargetDescriptor d;
    d.width = ref.width;
    d.height = ref.height;
    d.format = ref.format == RenderTextureFormat::Depth     ? ""
               : ref.format == RenderTextureFormat::Default ? "ARGB32"
                                                            : RenderTextureFormatName(ref.format);
    d.depthBits = ref.depthBits;
    d.stencil = ref.stencilBits > 0;
    d.bilinear = ref.filter != FilterMode::Point;
    return d;
}

}  // namespace

// Lives for one camera's records, so claims and the camera target do not carry over from one
// camera to the next.
struct FrameTranslator::Context {
    gles::TargetRef cameraTarget = gles::TargetRef::Screen();
    // The camera's claimed temporaries in claim order: an id claimed again while held is held once
    // more, on a slot of its own.
    struct Held {
        int nameId;
        int slot;
    };
    std::vector<Held> held;

    // The slot an identifier names: its own slot while still held under its id, else the id's newest
    // claim; -1 when the id is not held.
    int Find(const RenderTargetIdentifier& id) const {
        const Held* claim = FindClaim(held, id);
        return claim ? claim->slot : -1;
    }
};

// Returns the replay mesh for a snapshot, keyed by the snapshot's address. The callers have
// already skipped null data. Ids come from nextMeshId_ and are not reused, so a mesh uploaded
// again with new data arrives under a new id and leaves the one earlier frames drew untouched.
std::shared_ptr<const ReplayMesh> FrameTranslator::Mesh(const std::shared_ptr<const MeshData>& data) {
    auto it = meshes_.find(data.get());
    if (it == meshes_.end()) {
        // A new snapshot of a mesh is a mesh of its own to the device; the old one is dropped when no
        // frame has drawn it for a while.
        it = meshes_.emplace(data.get(), KnownMesh{data, resources_.Mesh(nextMeshId_++, data), 0}).first;
    }
    // Stamped on hits as well as on new entries; without this a mesh drawn in each frame would age
    // out and be converted again.
    it->second.lastFrame = frames_;
    return it->second.mesh;
}

// Call this for each texture a command refers to, render textures included, since the final sweep
// reports the ids recorded here. Null is ignored, so callers can pass a reference unchecked.
void FrameTranslator::Use(const std::shared_ptr<Texture>& texture) {
    if (!texture) return;
    auto [it, added] = textures_.try_emplace(texture->instanceId());
    if (added) it->second.texture = texture.get();
    it->second.lastFrame = frames_;
}

// Converts a resolved reference, so no Context is needed: for a temporary, ref.id is already the
// pool slot, the same number that GetTemporary and ReleaseTemporary carry.
gles::TargetRef FrameTranslator::Target(const engine::TargetRef& ref) {
    switch (ref.kind) {
        case engine::TargetRef::Kind::None:
            return {};
        case engine::TargetRef::Kind::Screen:
            return gles::TargetRef::Screen();
        case engine::TargetRef::Kind::Temporary:
            return gles::TargetRef::Temporary(ref.id);
        case engine::TargetRef::Kind::Texture:
            // Marked before the kind of texture is known, so plain textures and render textures
            // are both tracked. A Texture2D travels with its pixels; what remains is treated as a
            // render texture and travels as an id with a descriptor.
            Use(ref.texture);
            if (auto* t2d = dynamic_cast<const Texture2D*>(ref.texture.get()))
                return gles::TargetRef::OfTexture(resources_.Texture(*t2d));
            return gles::TargetRef::OfRenderTexture(ref.id, DescriptorOf(ref));
    }
    return {};
}

// Resolves an identifier at the moment its command is translated. The same temporary name can
// therefore give different slots for two draws of one camera, depending on the claims and releases
// between them.
gles::TargetRef FrameTranslator::Sampled(const RenderTargetIdentifier& id, Context& context) {
    switch (id.kind) {
        case RenderTargetIdentifier::Kind::None:
            return {};
        case RenderTargetIdentifier::Kind::CameraTarget:
            return context.cameraTarget;
        case RenderTargetIdentifier::Kind::Temporary: {
            const int slot = context.Find(id);
            // A temporary no longer held samples as white, like any absent texture.
            return slot < 0 ? gles::TargetRef{} : gles::TargetRef::Temporary(slot);
        }
        case RenderTargetIdentifier::Kind::Texture:
            Use(id.texture);
            if (auto* t2d = dynamic_cast<const Texture2D*>(id.texture.get()))
                return gles::TargetRef::OfTexture(resources_.Texture(*t2d));
            // A texture that is neither a Texture2D nor a RenderTexture, or a null one, falls
            // through to the empty target.
            if (auto* rt = dynamic_cast<const RenderTexture*>(id.texture.get()))
                return gles::TargetRef::OfRenderTexture(rt->instanceId(),
                                                        gles::DescriptorOf(rt->descriptor()));
            return {};
    }
    return {};
}

namespace {
// The bound range of what the device holds now (a released buffer reads as no bytes).
std::vector<std::uint8_t> BoundBytes(const ConstantBufferBinding& b) {
    if (!b.buffer) return {};
    const auto bytes = b.buffer->deviceBytes();
    // A range reaching past the buffer's end gives no bytes, not a shortened block. With 64 bytes
    // on the device, offset 48 and size 16 ends at 64 and is copied, while offset 48 and size 32
    // ends at 80 and yields nothing.
    if (bytes.size() < static_cast<std::size_t>(b.offset) + static_cast<std::size_t>(b.size)) return {};
    return {bytes.begin() + b.offset, bytes.begin() + b.offset + b.size};
}
}  // namespace

// Swaps the numeric property id for its name and the engine value for its replay type. The context
// matters for texture values alone, which go through Sampled. The final branch takes whatever
// alternative is left over, so a type newly added to PropertyValue lands there unless it gets a
// branch of its own.
Property FrameTranslator::Convert(int id, const PropertyValue& value, Context& context) {
    Property p;
    p.name = PropertyName(id);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>)
                p.value = v;
            else if constexpr (std::is_same_v<T, Vector4>)
                p.value = Vec(v);
            else if constexpr (std::is_same_v<T, Matrix4x4>)
                p.value = v.glm();
            else if constexpr (std::is_same_v<T, RenderTargetIdentifier>)
                p.value = Sampled(v, context);
            else if constexpr (std::is_same_v<T, ConstantBufferBinding>)
                p.value = BoundBytes(v);
            else
                p.value = v;  // a float array
        },
        value);
    return p;
}

// Appends without looking for duplicates, so a name set in the block, the material and the globals
// appears three times in the list. The order of the calls is what ranks them: changing it changes
// which value comes first. A null map adds nothing.
void FrameTranslator::AddProperties(const PropertyMap* map, Context& context, std::vector<Property>& out) {
    if (!map) return;
    for (const auto& [id, value] : *map) out.push_back(Convert(id, value, context));
}

ReplayFrame FrameTranslator::Translate(const FrameRecord& record, int screenWidth, int screenHeight,
                                       bool upperLeftClip) {
    // Advanced before any record is read, so that stamps made during this call equal frames_. The
    // first frame is 1, which keeps it distinct from the default stamp of 0.
    ++frames_;
    ReplayFrame frame;
    frame.frame = record.frame;
    frame.screenWidth = screenWidth;
    frame.screenHeight = screenHeight;
    frame.upperLeftClip = upperLeftClip;
    auto& out = frame.commands;
    for (const CameraRecord& camera : record.cameras) {
        Context context;
        for (const Record& r : camera.records) {
            if (auto* begin = std::get_if<record::BeginCamera>(&r)) {
                // Kept in the context as well as sent as the target, because later property values
                // may name the camera target and Sampled answers with this one.
                context.cameraTarget = Target(begin->target);
                replay::SetTarget target{context.cameraTarget};
                // Rounds to the nearest pixel where a plain cast would cut off: 959.9999 becomes
                // 960, not 959.
                target.viewportX = static_cast<int>(std::lround(begin->viewport.x));
                target.viewportY = static_cast<int>(std::lround(begin->viewport.y));
                target.viewportWidth = static_cast<int>(std::lround(begin->viewport.width));
                target.viewportHeight = static_cast<int>(std::lround(begin->viewport.height));
                out.push_back(target);
                out.push_back(replay::SetViewProjection{begin->view.glm(), begin->deviceProjection.glm()});
                // Each camera starts with normal culling, so an inversion left on by the camera
                // before it does not leak into this one.
                out.push_back(replay::SetInvertCulling{false});
            } else if (auto* claim = std::get_if<record::ClaimTarget>(&r)) {
                // Claims are appended, so the list stays in claim order, which lookups by name
                // depend on.
                context.held.push_back({claim->nameId, claim->target.id});
                out.push_back(replay::GetTemporary{claim->target.id, DescriptorOf(claim->target)});
            } else if (auto* release = std::get_if<record::ReleaseTarget>(&r)) {
                // Matches on name and slot together. If one name holds slots 2 and 5, releasing
                // slot 2 leaves the claim on slot 5 in place; matching on the name alone would
                // drop both.
                std::erase_if(context.held, [&](const Context::Held& h) {
                    return h.nameId == release->nameId && h.slot == release->target.id;
                });
                out.push_back(replay::ReleaseTemporary{release->target.id});
            } else if (auto* set = std::get_if<record::SetTarget>(&r)) {
                // GL draws into one framebuffer: the colour target's own depth serves.
                out.push_back(replay::SetTarget{Target(set->color.valid() ? set->color : set->depth)});
            } else if (auto* clear = std::get_if<record::Clear>(&r)) {
                out.push_back(replay::Clear{clear->color, clear->depth, clear->stencil, Vec(clear->value)});
            } else if (auto* blit = std::get_if<record::Blit>(&r)) {
                if (!blit->material) {
                    // A null pass marks a blit without a material.
                    out.push_back(replay::Blit{Target(blit->source), Target(blit->dest), nullptr});
                    continue;
                }
                // Pass -1: every pass of the material, one blit each, in order.
                const Shader& shader = *blit->material->shader();
                // For a material with 3 passes, -1 gives the range 0 to 2 and so three blits,
                // while 1 gives the range 1 to 1 and a single blit.
                const int first = blit->pass < 0 ? 0 : blit->pass;
                const int last = blit->pass < 0 ? shader.passCount() - 1 : blit->pass;
                for (int p = first; p <= last; ++p) {
                    auto pass = std::make_shared<replay::MaterialPass>();
                    pass->shader = resources_.Shader(shader);
                    pass->pass = p;
                    // An explicit pass past the shader's last one still emits its blit, with the
                    // default state, because there is no pass to read the state from.
                    if (p < shader.passCount()) pass->state = DrawStateOf(shader.pass(p).state);
                    // Material values go in ahead of the globals. A blit has no property block.
                    AddProperties(blit->materialProperties.get(), context, pass->properties);
                    AddProperties(blit->globals.get(), context, pass->properties);
                    out.push_back(replay::Blit{Target(blit->source), Target(blit->dest), std::move(pass)});
                }
            } else if (auto* global = std::get_if<record::SetGlobal>(&r)) {
                // A texture global is taken from the reference resolved at recording time, not
                // looked up by name in the context as a draw's texture values are.
                if (std::holds_alternative<RenderTargetIdentifier>(global->value)) {
                    out.push_back(
                        replay::SetGlobal{Property{PropertyName(global->nameId), Target(global->texture)}});
                } else {
                    out.push_back(replay::SetGlobal{Convert(global->nameId, global->value, context)});
                }
            } else if (auto* vp = std::get_if<record::SetViewProjection>(&r)) {
                out.push_back(replay::SetViewProjection{vp->view.glm(), vp->projection.glm()});
            } else if (auto* invert = std::get_if<record::InvertCulling>(&r)) {
                out.push_back(replay::SetInvertCulling{invert->invert});
            } else if (auto* draw = std::get_if<record::Draw>(&r)) {
                // A draw without a material or mesh is dropped here, before the shader is
                // dereferenced and before the mesh is stamped as used.
                if (!draw->material || !draw->mesh) continue;
                replay::Draw d;
                const Shader& shader = *draw->material->shader();
                d.mesh = Mesh(draw->mesh);
                d.subMesh = draw->subMesh;
                d.material.shader = resources_.Shader(shader);
                d.material.pass = draw->pass;
                // The pass number is sent on as recorded, and -1 is not expanded here as it is for
                // blits and instanced draws. Outside the shader's range the state stays at its
                // default and the override is not applied.
                if (draw->pass >= 0 && draw->pass < shader.passCount())
                    d.material.state = DrawStateOf(shader.pass(draw->pass).state, &draw->stateOverride);
                AddProperties(draw->block.get(), context, d.material.properties);
                AddProperties(draw->materialProperties.get(), context, d.material.properties);
                AddProperties(draw->globals.get(), context, d.material.properties);
                // One matrix makes this a single instance; an instanced draw fills the same list
                // with one matrix per instance.
                d.objectToWorld.push_back(draw->matrix.glm());
                d.label =
                    (draw->renderer.empty() ? draw->meshName : draw->renderer) + " (" + shader.name() + ")";
                out.push_back(std::move(d));
            } else if (auto* inst = std::get_if<record::DrawInstanced>(&r)) {
                if (!inst->material || !inst->mesh || !inst->matrices) continue;
                replay::Draw d;
                const Shader& shader = *inst->material->shader();
                d.mesh = Mesh(inst->mesh);
                d.subMesh = inst->subMesh;
                d.material.shader = resources_.Shader(shader);
                AddProperties(inst->block.get(), context, d.material.properties);
                AddProperties(inst->materialProperties.get(), context, d.material.properties);
                AddProperties(inst->globals.get(), context, d.material.properties);
                // Float arrays from the block are sent twice, here per instance and above among
                // the ordinary properties. Arrays held by the material or the globals are sent as
                // properties only.
                if (inst->block) {
                    for (const auto& [id, value] : *inst->block)
                        if (auto* array = std::get_if<std::vector<float>>(&value))
                            d.instanceArrays.push_back({PropertyName(id), *array});
                }
                // The matrix list sets how many instances the draw carries; the recorded count is
                // used for the label alone.
                d.objectToWorld.reserve(inst->matrices->size());
                for (const auto& m : *inst->matrices) d.objectToWorld.push_back(m.glm());
                d.label = inst->meshName + " (" + shader.name() + ", " + std::to_string(inst->count) +
                          " instances)";
                // Pass -1: every pass of the material, in order.
                const int first = inst->pass < 0 ? 0 : inst->pass;
                const int last = inst->pass < 0 ? shader.passCount() - 1 : inst->pass;
                for (int p = first; p <= last; ++p) {
                    d.material.pass = p;
                    if (p < shader.passCount()) d.material.state = DrawStateOf(shader.pass(p).state);
                    // Copied, not moved, because the next pass reuses the same draw with just its
                    // pass number and state replaced.
                    out.push_back(d);
                }
            }
        }
    }
    // Snapshots no frame drew lately are let go (a mesh rebuilt every frame leaves one a frame).
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // A mesh last drawn in frame 5 is kept through frame 7, where the difference is 2, and
        // dropped at the end of frame 8. The id must be read for ForgetMesh before the erase
        // destroys the entry.
        if (frames_ - it->second.lastFrame > 2) {
            resources_.ForgetMesh(it->second.mesh->id);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Both conditions are needed. A live texture is kept however long it goes unused, and a
        // destroyed one stays while this frame's commands may still name it. If it is destroyed
        // during frame 5 after being used there, its id goes out with the first later frame that
        // does not use it.
        if (!it->second.texture && it->second.lastFrame != frames_) {
            frame.released.push_back(it->first);
            resources_.ForgetTexture(it->first);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    return frame;
}

}  // namespace engine::gles
