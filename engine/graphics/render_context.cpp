/*
 * Turns the rendering commands of one camera into a record of draws, clears and target changes,
 * drawing nothing itself. BeginCamera sets the camera's name, target and matrices that later calls
 * rely on; command buffers and DrawRenderers then append to the record, and EndCamera reports and
 * takes back whatever is still held. Temporary targets come from a pool that outlasts a camera,
 * while the context keeps its own list of claims by name. Draws store property snapshots taken at
 * their place in the sequence, so the order of calls decides which global values they carry.
 */
#include "engine/graphics/render_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/game_object.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/log.h"

namespace engine {

const char* SortingCriteriaName(SortingCriteria sorting) {
    switch (sorting) {
        case SortingCriteria::None:
            return "None";
        case SortingCriteria::QuantizedFrontToBack:
            return "QuantizedFrontToBack";
        case SortingCriteria::CommonOpaque:
            return "CommonOpaque";
        case SortingCriteria::CommonTransparent:
            return "CommonTransparent";
    }
    // Reached only by a value outside the enum, such as one cast from an integer. With no default
    // case, a compiler can warn when an enumerator is added without a name.
    return "?";
}

// Hands out an idle texture whose resolved descriptor is equal, or makes a new one. The result is
// an index that stays valid while the pool grows. A reused texture keeps the name it was created
// with, which is why SlotRef puts in the name of the current claim.
int TemporaryTargetPool::Claim(const RenderTextureDescriptor& descriptor, int nameId) {
    const RenderTextureDescriptor d = descriptor.Resolved();
    int empty = -1;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (slot.inUse) continue;
        if (slot.texture && slot.descriptor == d) {
            slot.inUse = true;
            slot.lastUsed = frame_;
            return static_cast<int>(i);
        }
        // Remembers the first slot that EndFrame emptied, but the search goes on, since a later
        // slot may still hold a matching texture.
        if (!slot.texture && empty < 0) empty = static_cast<int>(i);
    }
    // Throws std::invalid_argument for a size or buffer the device cannot make.
    auto texture = std::make_shared<RenderTexture>(d, PropertyName(nameId));
    if (empty < 0) {
        slots_.emplace_back();
        empty = static_cast<int>(slots_.size() - 1);
    }
    // The slot is filled only after the texture exists, so a constructor that throws leaves no
    // slot marked as in use.
    slots_[static_cast<std::size_t>(empty)] = {std::move(texture), d, true, frame_};
    return empty;
}

// The texture stays in its slot for the next claim with an equal descriptor. An index outside the
// pool, a negative one included, makes at() throw std::out_of_range.
void TemporaryTargetPool::Return(int slot) {
    slots_.at(static_cast<std::size_t>(slot)).inUse = false;
}

void TemporaryTargetPool::EndFrame() {
    for (Slot& slot : slots_) {
        // Age counts from the claim, as lastUsed is not touched by Return. The slot is emptied and
        // not erased, because erasing would shift the indices that serve as handles to other
        // claims.
        if (!slot.inUse && slot.texture && frame_ - slot.lastUsed > kIdleFrames) slot = Slot{};
    }
    ++frame_;
}

int TemporaryTargetPool::inUseCount() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.inUse; }));
}

ScriptableRenderContext::ScriptableRenderContext(TemporaryTargetPool& pool, CameraRecord& record,
                                                 std::vector<PoolIssue>& issues, RendererListScratch& scratch)
    : pool_(pool), record_(record), issues_(issues), scratch_(scratch) {}

namespace {

// Describes a texture for the record; a null pointer gives a default TargetRef. Format, depth and
// stencil bits are filled in for render textures only, so other textures keep the defaults there.
TargetRef TextureRef(const std::shared_ptr<Texture>& texture) {
    TargetRef t;
    if (!texture) return t;
    t.kind = TargetRef::Kind::Texture;
    t.id = texture->instanceId();
    t.name = texture->name();
    t.width = texture->width();
    t.height = texture->height();
    t.filter = texture->filterMode();
    t.texture = texture;
    if (auto* rt = dynamic_cast<RenderTexture*>(texture.get())) {
        t.format = rt->format();
        t.depthBits = rt->descriptor().depthBufferBits;
        t.stencilBits = rt->descriptor().stencilBits;
    }
    return t;
}

// An empty block gives null, so renderers without overrides cost no snapshot for each draw.
std::shared_ptr<const PropertyMap> BlockOrNull(const MaterialPropertyBlock& block) {
    return block.isEmpty() ? nullptr : block.properties().Snapshot();
}

}  // namespace

// A stable sort by key: least significant digit first, 11 bits a pass, passes whose digit all keys
// share skipped (the queue half of the key is mostly one value). A permutation keeps every digit's
// counts, so one walk counts the digits of all passes.
void RendererListScratch::SortKeys() {
    // 64 bits at 11 a pass take (64 + 10) / 11 = 6 passes, the last of which covers the 9 bits
    // from 55 up.
    constexpr int kBits = 11;
    constexpr int kPasses = (64 + kBits - 1) / kBits;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    sorting.resize(keys.size());
    counts.assign(kBuckets * kPasses, 0);
    for (const auto& k : keys) {
        for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((k.key >> (p * kBits)) & (kBuckets - 1))];
    }
    for (int p = 0; p < kPasses; ++p) {
        const int shift = p * kBits;
        std::uint32_t* c = counts.data() + p * kBuckets;
        // All keys share this digit if the first key's bucket holds every one of them. Reading
        // front() needs a non-empty list; DrawRenderers sorts only after finding two keys out of
        // order.
        if (c[(keys.front().key >> shift) & (kBuckets - 1)] == keys.size()) continue;
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const std::uint32_t n = c[b];
            // Turns counts into start positions: counts 2, 0, 3 become 0, 2, 2. Each key placed
            // below then moves its bucket's position on by one, which keeps equal digits in their
            // earlier order, as the next passes depend on.
            c[b] = sum;
            sum += n;
        }
        for (const auto& k : keys) sorting[c[(k.key >> shift) & (kBuckets - 1)]++] = k;
        keys.swap(sorting);
    }
}

// The id becomes the pool slot in place of the texture's instance id, and the name that of the
// claim. The other values still describe the pooled texture.
TargetRef ScriptableRenderContext::SlotRef(int slot, int nameId) const {
    const auto& s = pool_.slot(slot);
    TargetRef t = TextureRef(s.texture);
    t.kind = TargetRef::Kind::Temporary;
    t.id = slot;
    t.name = PropertyName(nameId);
    return t;
}

const ScriptableRenderContext::Held* ScriptableRenderContext::Find(const RenderTargetIdentifier& id) const {
    return FindClaim(held_, id);
}

// Turns an identifier into a concrete target as things stand now, so one temporary name can lead
// to different slots at different points of a command buffer. A temporary without a claim throws;
// None gives a default TargetRef.
TargetRef ScriptableRenderContext::Resolve(const RenderTargetIdentifier& id) const {
    switch (id.kind) {
        case RenderTargetIdentifier::Kind::None:
            return {};
        case RenderTargetIdentifier::Kind::CameraTarget:
            return cameraTarget_;
        case RenderTargetIdentifier::Kind::Temporary: {
            const Held* held = Find(id);
            if (!held) {
                throw std::invalid_argument("the temporary target '" + PropertyName(id.nameId) + "' is not claimed");
            }
            return SlotRef(held->slot, id.nameId);
        }
        case RenderTargetIdentifier::Kind::Texture:
            return TextureRef(id.texture);
    }
    return {};
}

void ScriptableRenderContext::BeginCamera(Camera& camera) {
    cameraName_ = camera.gameObject() ? camera.gameObject()->name() : std::string("Camera");
    record_.camera = cameraName_;
    if (camera.targetTexture()) {
        cameraTarget_ = TextureRef(camera.targetTexture());
    } else {
        cameraTarget_ = {};
        cameraTarget_.kind = TargetRef::Kind::Screen;
        cameraTarget_.name = "screen";
        cameraTarget_.width = camera.targetWidth();
        cameraTarget_.height = camera.targetHeight();
        cameraTarget_.depthBits = 24;
        cameraTarget_.stencilBits = 8;
    }
    view_ = camera.worldToCameraMatrix();
    // The device projection becomes the current one, while the BeginCamera record below carries
    // the plain projection as well, along with whether it was flipped.
    projection_ = camera.deviceProjectionMatrix();
    invertCulling_ = false;
    Append(record::BeginCamera{cameraName_, cameraTarget_, camera.pixelRect(), camera.clearFlags,
                               camera.backgroundColor, view_, camera.projectionMatrix(), projection_,
                               camera.projectionFlipped()});
    // Binding comes before the clears below, since a clear in the record names no target and
    // applies to the bound one.
    BindTarget(cameraTarget_, TargetRef{});
    switch (camera.clearFlags) {
        // Skybox clears to the background colour just as SolidColor does; the BeginCamera record
        // keeps the flags, so the two can still be told apart.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            Append(record::Clear{true, true, true, camera.backgroundColor, 1.0f});
            break;
        case CameraClearFlags::Depth:
            Append(record::Clear{false, true, true, camera.backgroundColor, 1.0f});
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

// Logs the problem and keeps it in the issue list without throwing, so recording goes on. The
// camera is the one last passed to BeginCamera.
void ScriptableRenderContext::Issue(PoolIssue::Kind kind, std::string name, std::string pass) {
    PoolIssue issue{kind, cameraName_, std::move(pass), std::move(name)};
    Debug::LogError(issue.Message());
    issues_.push_back(std::move(issue));
}

// Ends the camera with nothing held: each remaining claim is reported under the pass that made it,
// then its slot goes back to the pool. Without that return the slot would stay in use and could
// not serve later cameras.
void ScriptableRenderContext::EndCamera() {
    for (const Held& held : held_) {
        Issue(PoolIssue::Kind::TargetNotReleased, PropertyName(held.nameId), held.claimant);
        pool_.Return(held.slot);
    }
    held_.clear();
    for (const auto& o : CommandBufferPool::TakeOutstanding()) {
        Issue(PoolIssue::Kind::CommandBufferNotReturned, o.buffer->name(), o.holder);
    }
}

void ScriptableRenderContext::BindTarget(const TargetRef& color, const TargetRef& depth) {
    currentColor_ = color;
    currentDepth_ = depth;
    Append(record::SetTarget{color, depth});
}

void ScriptableRenderContext::BindTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
    // Both identifiers are resolved before anything changes, so an unclaimed temporary throws with
    // the previous targets still current.
    BindTarget(Resolve(color), Resolve(depth));
}

// Claiming a name that is already held is allowed and adds a second entry with its own slot. The
// current pass is kept with the entry so that EndCamera can name who left it unreleased.
void ScriptableRenderContext::Claim(int nameId, const RenderTextureDescriptor& descriptor) {
    const int slot = pool_.Claim(descriptor, nameId);
    held_.push_back({nameId, slot, currentPass_});
    Append(record::ClaimTarget{nameId, SlotRef(slot, nameId)});
}

void ScriptableRenderContext::Release(int nameId) {
    // Searching from the back releases the newest claim of a name, so nested claims of one name
    // unwind in reverse order.
    auto it =
        std::find_if(held_.rbegin(), held_.rend(), [nameId](const Held& h) { return h.nameId == nameId; });
    if (it == held_.rend()) {
        Issue(PoolIssue::Kind::ReleaseNeverClaimed, PropertyName(nameId), currentPass_);
        return;
    }
    // Taken before the entry is erased, which invalidates the iterator that the slot is read from.
    const TargetRef ref = SlotRef(it->slot, nameId);
    pool_.Return(it->slot);
    // A reverse iterator's base() is one element past the one it refers to. For the entry at index
    // 1, it.base() points at index 2 and std::next(it).base() at index 1, the one to erase.
    held_.erase(std::next(it).base());
    Append(record::ReleaseTarget{nameId, ref});
}

// Plays the commands in order, each against the claims, targets and globals left by those before
// it. If resolving a target throws, the commands already played stay in the record and their
// claims stay held.
void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    for (const Command& c : buffer.commands()) {
        if (auto* get = std::get_if<command::GetTemporaryRT>(&c)) {
            Claim(get->nameId, get->descriptor);
        } else if (auto* rel = std::get_if<command::ReleaseTemporaryRT>(&c)) {
            Release(rel->nameId);
        } else if (auto* target = std::get_if<command::SetRenderTarget>(&c)) {
            BindTarget(target->color, target->depth);
        } else if (auto* clear = std::get_if<command::ClearRenderTarget>(&c)) {
            Append(record::Clear{clear->clearColor, clear->clearDepth, clear->clearStencil, clear->color, clear->depth});
        } else if (auto* blit = std::get_if<command::Blit>(&c)) {
            // The source and destination must be claimed by now if they are temporaries. A blit
            // without a material is valid and records null properties.
            record::Blit r{Resolve(blit->source), Resolve(blit->dest), blit->material,
                           blit->material ? blit->material->properties().Snapshot() : nullptr, blit->pass,
                           Shader::globals().Snapshot()};
            currentColor_ = r.dest;  // a blit leaves its destination bound
            currentDepth_ = {};
            Append(std::move(r));
        } else if (auto* global = std::get_if<command::SetGlobal>(&c)) {
            PropertyValue value = global->value;
            TargetRef texture;
            if (auto* t = std::get_if<RenderTargetIdentifier>(&value)) {
                texture = Resolve(*t);
                // A published temporary keeps naming this claim, not a later one of the same id.
                if (t->kind == RenderTargetIdentifier::Kind::Temporary) t->slot = texture.id;
            }
            // This changes the shader globals shared by the whole process, not a copy of this
            // context, so the value also reaches draws recorded after this buffer ends.
            Shader::globals().Set(global->nameId, value);
            Append(record::SetGlobal{global->nameId, std::move(value), std::move(texture)});
        } else if (auto* vp = std::get_if<command::SetViewProjection>(&c)) {
            view_ = vp->view;
            projection_ = vp->projection;
            Append(record::SetViewProjection{vp->view, vp->projection});
        } else if (auto* draw = std::get_if<command::DrawMesh>(&c)) {
            const auto data = draw->mesh->drawData();
            const auto props = draw->material->properties().Snapshot();
            const auto globals = Shader::globals().Snapshot();
            // A negative pass means all of them: with 3 passes the loop runs 0 to 2, otherwise
            // just the one named. The snapshots above are taken once and shared by these draws.
            const int first = draw->pass < 0 ? 0 : draw->pass;
            const int last = draw->pass < 0 ? draw->material->passCount() - 1 : draw->pass;
            for (int p = first; p <= last; ++p) {
                Append(record::Draw{{}, draw->mesh->name(), data, draw->subMesh, draw->material, props, p,
                                    draw->material->renderQueue(), draw->matrix, draw->properties, globals, {}});
            }
        } else if (auto* inst = std::get_if<command::DrawMeshInstanced>(&c)) {
            // One record stands for all instances, their number being the size of the matrix list.
            // Unlike DrawMesh, the pass is recorded as given and not expanded.
            Append(record::DrawInstanced{inst->mesh->name(), inst->mesh->drawData(), inst->subMesh, inst->material,
                                         inst->material->properties().Snapshot(), inst->pass,
                                         static_cast<int>(inst->matrices->size()), inst->matrices, inst->properties,
                                         Shader::globals().Snapshot()});
        } else if (auto* invert = std::get_if<command::SetInvertCulling>(&c)) {
            invertCulling_ = invert->invert;
            Append(record::InvertCulling{invert->invert});
        } else if (auto* begin = std::get_if<command::BeginSample>(&c)) {
            Append(record::BeginSample{begin->name});
        } else if (auto* end = std::get_if<command::EndSample>(&c)) {
            Append(record::EndSample{end->name});
        }
    }
}

void ScriptableRenderContext::DrawRenderers(const CullingResults& cullingResults,
                                            const DrawingSettings& drawingSettings,
                                            const FilteringSettings& filteringSettings,
                                            const RenderStateBlock* stateBlock) {
    // The draws to make and their keys are gathered while walking the visible list, and the draws made
    // straight into the record in sorted order.
    using Candidate = RendererListScratch::Candidate;
    // The lists are borrowed scratch space; clearing them keeps their memory, so a later call of
    // similar size need not allocate.
    auto& candidates = scratch_.candidates;
    auto& keys = scratch_.keys;
    candidates.clear();
    keys.clear();
    const auto& range = filteringSettings.renderQueueRange;
    const SortingCriteria sorting = drawingSettings.sorting;
    // Renderers of one shader follow each other; its pass is looked up once for the run.
    const Shader* lastShader = nullptr;
    int pass = -1;
    bool sorted = true;
    for (const VisibleRenderer& v : cullingResults.visibleRenderers) {
        // Both masks must share a bit with the renderer: one tests the object's layer as culling
        // stored it, the other the renderer's own rendering layers.
        if ((filteringSettings.layerMask & v.layerBit) == 0) continue;
        MeshRenderer* r = v.renderer;
        if ((filteringSettings.renderingLayerMask & r->renderingLayerMask) == 0) continue;
        const auto& materials = r->sharedMaterials();
        // A sub-mesh without a material slot is skipped, as is a material beyond the last
        // sub-mesh: 3 sub-meshes with 2 materials give 2 candidates. Visible renderers must have a
        // mesh.
        const int subMeshes = std::min(r->mesh()->subMeshCount(), static_cast<int>(materials.size()));
        const std::string* name = r->gameObject() ? &r->gameObject()->name() : nullptr;
        for (int s = 0; s < subMeshes; ++s) {
            const Material* material = materials[static_cast<std::size_t>(s)].get();
            if (!material) continue;
            const int queue = material->renderQueue();
            if (queue < range.lowerBound || queue > range.upperBound) continue;
            const Shader* shader = material->shader().get();
            if (shader != lastShader) {
                lastShader = shader;
                pass = -1;
                // The first tag that the shader has a pass for wins, so the order of shaderTags is
                // a priority. A failed search is remembered too, as pass -1.
                for (const auto& tag : drawingSettings.shaderTags) {
                    pass = shader->FindPassByTag(tag);
                    if (pass >= 0) break;
                }
            }
            if (pass < 0) continue;
            // Distances are non-negative floats, whose bits order as the values do.
            float d = v.sqrDistance;
            // Whole units of distance make near neighbours tie: 3.2 and 3.9 both become 3. The
            // sort is stable, so tied draws keep the order of the visible list.
            if (sorting == SortingCriteria::QuantizedFrontToBack) d = std::floor(std::sqrt(d));
            std::uint32_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            // Inverting the bits puts far before near. Squared distances 1 and 4 have bits
            // 3F800000 and 40800000, which become C07FFFFF and BF7FFFFF, so 4 now sorts first. The
            // queue above these bits still ascends.
            if (sorting == SortingCriteria::CommonTransparent) bits = ~bits;
            // Without sorting the draws keep the visible list's order.
            const std::uint64_t key =
                sorting == SortingCriteria::None
                    ? 0
                    : (static_cast<std::uint64_t>(static_cast<std::uint32_t>(queue)) << 32) | bits;
            // Comparing neighbours is enough to prove the whole list ordered. With sorting None
            // all keys are 0, so the sort never runs.
            if (!keys.empty() && key < keys.back().key) sorted = false;
            keys.push_back({key, static_cast<std::uint32_t>(candidates.size())});
            // Candidates point at the renderer's own name and material entry, so neither may
            // change before the draws below are recorded.
            candidates.push_back({r, name, &materials[static_cast<std::size_t>(s)], s, queue, pass});
        }
    }
    if (!sorted) scratch_.SortKeys();

    const RenderStateBlock state = stateBlock ? *stateBlock : RenderStateBlock{};
    // The heading goes in before its draws and holds their number, so it is appended even when
    // nothing passed the filters, with a count of 0.
    record::DrawRenderers head{{}, range.lowerBound, range.upperBound, filteringSettings.layerMask,
                               filteringSettings.renderingLayerMask, filteringSettings.excludeMotionVectorObjects,
                               SortingCriteriaName(drawingSettings.sorting), state, static_cast<int>(keys.size())};
    for (const auto& tag : drawingSettings.shaderTags) head.tags.push_back(tag.name());
    Append(std::move(head));
    auto& records = record_.records;
    records.reserve(records.size() + keys.size());
    // Globals cannot change while this list is recorded, so one snapshot serves all its draws.
    const auto globals = Shader::globals().Snapshot();
    // The renderers come in sorted order, scattered over memory: what a draw reads is fetched a few
    // draws ahead so that the waits overlap.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i + kAhead < keys.size()) {
            const Candidate& next = candidates[keys[i + kAhead].index];
            __builtin_prefetch(&next.renderer->cachedLocalToWorld());
            __builtin_prefetch(&next.renderer->propertyBlock());
            __builtin_prefetch(next.material);
            __builtin_prefetch(next.name);
        }
        const Candidate& c = candidates[keys[i].index];
        const MeshRenderer* r = c.renderer;
        const auto& mesh = r->mesh();
        const auto& material = *c.material;
        // The matrix is the cached one, as of the renderer's last refresh, so a transform moved
        // since then does not show here. The name is copied, and an empty one is used for a
        // renderer without an object.
        records.emplace_back(
            std::in_place_type<record::Draw>,
            record::Draw{c.name ? *c.name : std::string(), mesh->name(), mesh->drawData(), c.subMesh,
                         material, material->properties().Snapshot(), c.pass, c.queue,
                         r->cachedLocalToWorld(), BlockOrNull(r->propertyBlock()), globals, state});
    }
}

}  // namespace engine
