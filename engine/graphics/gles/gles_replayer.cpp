/*
 * Plays a recorded frame back through GL: each command goes by its type to an Execute overload
 * that changes replay state, binds a target or draws. GL objects are made on first use and cached
 * under recorded ids; textures and render textures go when a frame releases them, meshes after a
 * spell without use, and temporaries move between a held table and a pool. Draws depend on the
 * target, matrices and global properties set by earlier commands, so order matters. A command that
 * throws GlesError is reported and the next one still runs.
 */
#include "engine/graphics/gles/gles_replayer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace engine::gles {

namespace {

// A plain copy: the blit's source sampled at the full-target triangle's coordinates.
constexpr const char* kCopyShader = R"(
#ifdef VERTEX
layout(location = 0) in vec3 vd_Position;
layout(location = 2) in vec2 vd_Uv;
out vec2 uv;
void main() { uv = vd_Uv; gl_Position = vec4(vd_Position, 1.0); }
#endif
#ifdef FRAGMENT
precision highp float;
uniform sampler2D _MainTex;
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
#endif
)";

const char* KindName(TargetRef::Kind kind) {
    switch (kind) {
        case TargetRef::Kind::None:
            return "no target";
        case TargetRef::Kind::Screen:
            return "the screen";
        case TargetRef::Kind::Temporary:
            return "temporary target";
        case TargetRef::Kind::RenderTexture:
            return "render texture";
        case TargetRef::Kind::Texture:
            return "texture";
    }
    return "?";
}

std::string Describe(const TargetRef& ref) {
    if (ref.kind == TargetRef::Kind::None || ref.kind == TargetRef::Kind::Screen) return KindName(ref.kind);
    return std::string(KindName(ref.kind)) + " " + std::to_string(ref.id);
}

GlDepth DepthOf(const TargetDescriptor& d) {
    return {d.depthBits, d.stencil};
}

// Compares the same fields that MakeTarget builds from, so a pooled target that matches can stand
// in for a new one. Its old pixels are still in it.
bool SameDescriptor(const TargetDescriptor& a, const TargetDescriptor& b) {
    return a.width == b.width && a.height == b.height && a.format == b.format && a.depthBits == b.depthBits &&
           a.stencil == b.stencil && a.bilinear == b.bilinear;
}

// An empty format asks for a target without colour, while an unknown one throws. Depth sizes are
// checked here so that the error names the number of bits that was recorded.
std::unique_ptr<GlRenderTarget> MakeTarget(const TargetDescriptor& d) {
    const GlFormat* format = nullptr;
    if (!d.format.empty()) {
        format = FindFormat(d.format);
        if (!format)
            throw GlesError("the colour format \"" + d.format + "\" is not one the GL backend offers");
    }
    if (d.depthBits != 0 && d.depthBits != 16 && d.depthBits != 24 && d.depthBits != 32)
        throw GlesError("a depth buffer of " + std::to_string(d.depthBits) + " bits is not offered");
    return std::make_unique<GlRenderTarget>(format, d.width, d.height, DepthOf(d), d.bilinear);
}

// Called only for blends other than Opaque. With Alpha, a source alpha of 0.25 gives 0.25 of the
// source plus 0.75 of the target; the remaining case adds the two in full.
GLenum BlendFactorSource(DrawState::Blend b) {
    return b == DrawState::Blend::Alpha ? GL_SRC_ALPHA : GL_ONE;
}
GLenum BlendFactorDestination(DrawState::Blend b) {
    return b == DrawState::Blend::Alpha ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE;
}

// Indexed by the variant's active alternative, so the names must stay in the order in which the
// Property value declares its types.
const char* ValueKind(const Property& p) {
    static const char* const names[] = {"float",       "vector",       "matrix", "texture",
                                        "float array", "vector array", "buffer"};
    return names[p.value.index()];
}

}  // namespace

GlesReplayer::GlesReplayer(GlesDevice& device) : device_(device) {
    const std::uint8_t white[] = {255, 255, 255, 255};
    // One white texel stands in for a texture that is absent, so that a shader multiplying by the
    // sample leaves its colour unchanged.
    white_ = std::make_unique<GlTexture>(*FindFormat("RGBA8"), 1, 1, white, false);
    copy_ = std::make_unique<GlProgram>("Hidden/Copy", kCopyShader);
    // One triangle over the whole target; texture coordinates 0..1 over the visible part, and the
    // same with v turned over, for a copy between targets whose rows run the other way.
    const float positions[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    // The triangle reaches to 3 in clip space, twice the visible width of 2, so coordinates
    // running to 2 are exactly 1 at the visible edge. In the flipped set v is 1 at y = -1, 0 at y
    // = 1 and -1 at y = 3.
    const float uvs[] = {0, 0, 2, 0, 0, 2};
    const float flipped[] = {0, 1, 2, 1, 0, -1};
    const std::uint32_t indices[] = {0, 1, 2};
    fullTriangle_ = std::make_unique<GlMesh>(GlMeshData{positions, {}, uvs, indices, {}});
    fullTriangleFlipped_ = std::make_unique<GlMesh>(GlMeshData{positions, {}, flipped, indices, {}});
    glGenBuffers(1, &instanceMatrices_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceMatrices_);
    // Storage for the largest draw is set aside once. Draws then overwrite the front of it, which
    // is why more than kMaxInstances instances are refused.
    glBufferData(GL_ARRAY_BUFFER, kMaxInstances * sizeof(glm::mat4), nullptr, GL_STREAM_DRAW);
    glGenBuffers(1, &instanceFloats_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceFloats_);
    glBufferData(GL_ARRAY_BUFFER, kMaxInstances * kMaxInstanceArrays * sizeof(float), nullptr,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    CheckGl("making the replayer's buffers");
}

GlesReplayer::~GlesReplayer() {
    // Needs the context to be current still. The cached textures, targets, meshes and programs are
    // members and are destroyed after this body.
    glDeleteBuffers(1, &instanceMatrices_);
    glDeleteBuffers(1, &instanceFloats_);
    if (!uniformBuffers_.empty())
        glDeleteBuffers(static_cast<GLsizei>(uniformBuffers_.size()), uniformBuffers_.data());
}

ReplayReport GlesReplayer::Replay(const ReplayFrame& frame) {
    ReplayReport report;
    // Points at a local, so it is valid only during this call. The command handlers count draws
    // and blits through it, and it is cleared on the way out.
    report_ = &report;
    ++replays_;
    // Releases come first, so they take effect even if the frame cannot be played. An id is tried
    // in both caches, and erasing one that is absent does nothing.
    for (int id : frame.released) {
        textures_.erase(id);
        renderTextures_.erase(id);
    }
    try {
        // Without the requested convention every draw would come out wrong, so the whole frame is
        // given up with a single error.
        device_.SetUpperLeftClip(frame.upperLeftClip);
    } catch (const GlesError& e) {
        report.errors.push_back(e.what());
        report_ = nullptr;
        return report;
    }
    upperLeft_ = frame.upperLeftClip;
    EnsureScreen(frame.screenWidth, frame.screenHeight);
    // Target, matrices and culling start afresh in each frame, while globals_ carries over from
    // one frame to the next.
    current_ = nullptr;
    view_ = projection_ = glm::mat4(1.0f);
    invertCulling_ = false;
    // A zero-sized viewport means the whole target, so a frame that sets no target draws to the
    // full screen.
    if (screen_) BindTarget(*screen_, 0, 0, 0, 0);
    for (const auto& command : frame.commands) {
        try {
            std::visit([this](const auto& c) { Execute(c); }, command);
            // Checked after each command, so that a GL error is reported near the command that
            // raised it.
            CheckGl("GL");
        } catch (const GlesError& e) {
            report.errors.push_back(e.what());
        }
    }
    // Whatever a frame leaves held goes back to the pool: the pool accounting lives in the recorder.
    for (auto& [id, held] : held_)
        if (held.target) pool_.push_back({held.descriptor, std::move(held.target)});
    held_.clear();
    // Meshes are dropped by age: one last used in replay 10 goes once replays_ reaches 10 +
    // kMeshFrames. Erasing yields the next iterator, so the loop steps by hand only when it keeps
    // an entry.
    for (auto it = meshes_.begin(); it != meshes_.end();)
        it = replays_ - it->second.lastFrame >= kMeshFrames ? meshes_.erase(it) : std::next(it);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    report_ = nullptr;
    return report;
}

// Remakes the screen only when its size changes. The old one is freed first, so after a failure
// screen_ is null and commands that name the screen throw.
void GlesReplayer::EnsureScreen(int width, int height) {
    if (screen_ && screen_->width() == width && screen_->height() == height) return;
    screen_.reset();
    try {
        screen_ =
            std::make_unique<GlRenderTarget>(FindFormat("RGBA8"), width, height, GlDepth{24, true}, true);
    } catch (const GlesError& e) {
        report_->errors.push_back(std::string("the screen: ") + e.what());
    }
}

// Tells whether memory row 0 of a target holds the top of its image. That is so only for the
// screen under the upper-left convention; other targets keep the bottom row first.
bool GlesReplayer::TopFirst(const GlRenderTarget* target) const {
    return upperLeft_ && target == screen_.get();
}

// ---- targets

void GlesReplayer::Execute(const replay::GetTemporary& c) {
    Held& held = held_[c.id];
    // An id claimed again while still held gives its old target back before the search, so an
    // equal descriptor can pick up that same target.
    if (held.target) {
        pool_.push_back({held.descriptor, std::move(held.target)});
    }
    held.descriptor = c.descriptor;
    held.error.clear();
    auto it = std::find_if(pool_.begin(), pool_.end(),
                           [&](const PooledTarget& p) { return SameDescriptor(p.descriptor, c.descriptor); });
    if (it != pool_.end()) {
        held.target = std::move(it->target);
        pool_.erase(it);
        return;
    }
    try {
        // On failure the entry stays in held_ without a target but with the reason, which
        // DrawTarget repeats when a later command uses this id.
        held.target = MakeTarget(c.descriptor);
        ++temporariesMade_;
    } catch (const GlesError& e) {
        held.error = e.what();
        throw GlesError("temporary target " + std::to_string(c.id) + ": " + e.what());
    }
}

void GlesReplayer::Execute(const replay::ReleaseTemporary& c) {
    auto it = held_.find(c.id);
    if (it == held_.end()) return;  // the recorder reports releases of what was never claimed
    if (it->second.target) {
        // The pool may hand this target to another id, so draws must not go on into it. They
        // report a missing target until one is bound again.
        if (current_ == it->second.target.get()) current_ = nullptr;
        pool_.push_back({it->second.descriptor, std::move(it->second.target)});
    }
    held_.erase(it);
}

GlRenderTarget& GlesReplayer::RenderTexture(int id, const TargetDescriptor& d) {
    // A held render texture is reused only while its descriptor matches. Otherwise a new target is
    // made first and then replaces the old one, so a failure leaves the old entry in place.
    auto it = renderTextures_.find(id);
    if (it != renderTextures_.end() && it->second.target && SameDescriptor(it->second.descriptor, d))
        return *it->second.target;
    try {
        auto target = MakeTarget(d);
        auto& slot = renderTextures_[id];
        slot.descriptor = d;
        slot.target = std::move(target);
        return *slot.target;
    } catch (const GlesError& e) {
        throw GlesError("render texture " + std::to_string(id) + ": " + e.what());
    }
}

GlRenderTarget& GlesReplayer::DrawTarget(const TargetRef& ref) {
    switch (ref.kind) {
        case TargetRef::Kind::Screen:
            if (!screen_) throw GlesError("the screen could not be made");
            return *screen_;
        case TargetRef::Kind::Temporary: {
            auto it = held_.find(ref.id);
            if (it == held_.end()) throw GlesError(Describe(ref) + " is not held");
            if (!it->second.target) throw GlesError(Describe(ref) + " was not made: " + it->second.error);
            return *it->second.target;
        }
        case TargetRef::Kind::RenderTexture:
            return RenderTexture(ref.id, ref.descriptor);
        case TargetRef::Kind::Texture:
        case TargetRef::Kind::None:
            break;
    }
    throw GlesError(Describe(ref) + " cannot be drawn into");
}

const GlTexture& GlesReplayer::SampledTexture(const TargetRef& ref) {
    if (ref.kind == TargetRef::Kind::None) return *white_;
    // Sampling can upload: a texture seen for the first time, or with a new upload count, is sent
    // to GL here.
    if (ref.kind == TargetRef::Kind::Texture) return Upload(*ref.texture);
    // Render targets are found the same way for sampling as for drawing, so a render texture that
    // is only sampled gets made as well.
    GlRenderTarget& target = DrawTarget(ref);
    if (!target.colour()) throw GlesError(Describe(ref) + " has no colour to sample");
    return *target.colour();
}

void GlesReplayer::BindTarget(GlRenderTarget& target, int x, int y, int width, int height) {
    current_ = &target;
    if (width <= 0 || height <= 0) x = 0, y = 0, width = target.width(), height = target.height();
    // Viewports count rows from the image's bottom; a target stored top row first counts from its top.
    if (TopFirst(&target)) y = target.height() - y - height;
    // The converted values are kept, because Clear limits itself to this rectangle.
    viewport_[0] = x, viewport_[1] = y, viewport_[2] = width, viewport_[3] = height;
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer());
    glViewport(x, y, width, height);
}

void GlesReplayer::Execute(const replay::SetTarget& c) {
    // Cleared before the lookup, so if the target cannot be had, later draws and clears fail
    // instead of landing in the previous target.
    current_ = nullptr;
    BindTarget(DrawTarget(c.target), c.viewportX, c.viewportY, c.viewportWidth, c.viewportHeight);
}

void GlesReplayer::Execute(const replay::Clear& c) {
    if (!current_) throw GlesError("a clear with no usable target");
    GLbitfield mask = 0;
    if (c.colour && current_->colour()) mask |= GL_COLOR_BUFFER_BIT;
    if (c.depth && current_->depth().depthBits > 0) mask |= GL_DEPTH_BUFFER_BIT;
    if (c.stencil && current_->depth().stencil) mask |= GL_STENCIL_BUFFER_BIT;
    // glClear ignores the viewport, so a viewport smaller than the target has to be imposed with
    // the scissor test.
    bool partial = viewport_[0] != 0 || viewport_[1] != 0 || viewport_[2] != current_->width() ||
                   viewport_[3] != current_->height();
    if (partial) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
    // glClear obeys the write masks, and an earlier draw may have left depth writes off or a
    // narrow stencil mask, so they are opened first.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(c.colourValue.r, c.colourValue.g, c.colourValue.b, c.colourValue.a);
    glClearDepthf(1.0f);
    glClearStencil(0);
    glClear(mask);
    // Left on, the scissor would also cut off later draws and the framebuffer copy made in a blit.
    glDisable(GL_SCISSOR_TEST);
}

// ---- state

void GlesReplayer::Execute(const replay::SetGlobal& c) {
    // The latest value replaces any earlier one of that name, whatever its type was.
    globals_[c.property.name] = c.property;
}

void GlesReplayer::Execute(const replay::SetViewProjection& c) {
    view_ = c.view;
    projection_ = c.projection;
}

void GlesReplayer::Execute(const replay::SetInvertCulling& c) {
    invertCulling_ = c.invert;
}

void GlesReplayer::ApplyState(const DrawState& s, bool forceNoCull) {
    // Front faces wind clockwise on screen (the engine's meshes are made so). A texture's image is
    // flipped under the upper-left convention, which turns every triangle's winding over; the front
    // face follows so culling keeps the same faces.
    bool intoFlippedTexture = upperLeft_ && current_ != nullptr && !TopFirst(current_);
    // Two reversals cancel out: inverted culling into a flipped texture keeps clockwise fronts,
    // and either one alone makes them counter-clockwise.
    bool turned = invertCulling_ != intoFlippedTexture;
    glFrontFace(turned ? GL_CCW : GL_CW);
    if (forceNoCull || s.cull == DrawState::Cull::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == DrawState::Cull::Front ? GL_FRONT : GL_BACK);
    }
    bool depth = current_ && current_->depth().depthBits > 0 && !forceNoCull;
    // GL writes depth only while the depth test is enabled, so an always-passing test that writes
    // still has to turn it on. Always passing without writing is the same as no test. For blits,
    // forceNoCull switches depth off as well as culling.
    if (depth && (s.depthTest != GL_ALWAYS || s.depthWrite)) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(s.depthTest);
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (s.blend == DrawState::Blend::Opaque) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactorSource(s.blend), BlendFactorDestination(s.blend));
    }
    // Stencil state is applied only where the target has stencil bits. Front and back follow the
    // winding chosen above, so the two sets of operations stay with the right faces.
    if (s.stencil && current_ && current_->depth().stencil) {
        glEnable(GL_STENCIL_TEST);
        glStencilFuncSeparate(GL_FRONT, s.front.compare, s.stencilReference, s.stencilReadMask);
        glStencilFuncSeparate(GL_BACK, s.back.compare, s.stencilReference, s.stencilReadMask);
        glStencilOpSeparate(GL_FRONT, s.front.fail, s.front.depthFail, s.front.pass);
        glStencilOpSeparate(GL_BACK, s.back.fail, s.back.depthFail, s.back.pass);
        glStencilMask(s.stencilWriteMask);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
}

// ---- resources

const GlTexture& GlesReplayer::Upload(const ReplayTexture& t) {
    CachedTexture& cached = textures_[t.id];
    // The recorder's upload count is the version of the pixels; while it stands still, the cached
    // texture is used as it is.
    if (cached.texture && cached.uploadCount == t.uploadCount) return *cached.texture;
    const GlFormat* format = FindFormat(t.format);
    if (!format)
        throw GlesError("texture " + std::to_string(t.id) + ": the format \"" + t.format +
                        "\" is not one the GL backend offers");
    size_t expected =
        static_cast<size_t>(std::max(t.width, 0)) * std::max(t.height, 0) * format->bytesPerPixel;
    if (t.pixels && t.pixels->size() != expected)
        throw GlesError("texture " + std::to_string(t.id) + ": " + std::to_string(t.pixels->size()) +
                        " bytes of pixels for " + std::to_string(t.width) + "x" + std::to_string(t.height) +
                        " " + t.format);
    const void* pixels = t.pixels ? t.pixels->data() : nullptr;
    // The same size and format allow the storage to be refilled in place. Formats are compared by
    // address, so this counts on FindFormat returning the same entry for the same format.
    if (cached.texture && cached.texture->width() == t.width && cached.texture->height() == t.height &&
        &cached.texture->format() == format) {
        if (pixels) cached.texture->Upload(pixels);
    } else {
        cached.texture.reset();
        try {
            // Textures repeat, as the engine's do; targets clamp.
            cached.texture =
                std::make_unique<GlTexture>(*format, t.width, t.height, pixels, t.bilinear, true);
        } catch (const GlesError& e) {
            throw GlesError("texture " + std::to_string(t.id) + ": " + e.what());
        }
    }
    // Set only after success, so a failed upload is tried again at the next use.
    cached.uploadCount = t.uploadCount;
    ++textureUploads_;
    return *cached.texture;
}

const GlMesh& GlesReplayer::Upload(const ReplayMesh& m) {
    CachedMesh& cached = meshes_[m.id];
    // Stamped before the early return, so that drawing an unchanged mesh also counts as use and
    // keeps it from being dropped.
    cached.lastFrame = replays_;
    if (cached.mesh && cached.uploadCount == m.uploadCount) return *cached.mesh;
    GlMeshData data{m.positions, m.normals, m.uvs, m.indices, m.subMeshes};
    try {
        if (cached.mesh)
            cached.mesh->Upload(data);
        else
            cached.mesh = std::make_unique<GlMesh>(data);
    } catch (const GlesError& e) {
        // A mesh whose upload failed may be half filled. Dropping it makes the next use build a
        // new one.
        cached.mesh.reset();
        throw GlesError("mesh " + std::to_string(m.id) + ": " + e.what());
    }
    cached.uploadCount = m.uploadCount;
    ++meshUploads_;
    return *cached.mesh;
}

const GlProgram& GlesReplayer::Program(const ReplayShader& shader, int pass) {
    if (pass < 0 || pass >= static_cast<int>(shader.passes.size()))
        throw GlesError("shader \"" + shader.name + "\" has no pass " + std::to_string(pass));
    const std::string& source = shader.passes[static_cast<size_t>(pass)];
    CachedProgram& cached = programs_[{shader.id, pass}];
    // A change of source recompiles. The second test covers a fresh entry whose source already
    // compares equal, and the stored error keeps a broken shader from being compiled again at
    // every draw: it throws the same text each time.
    if (cached.source != source || (!cached.program && cached.error.empty())) {
        cached.source = source;
        cached.program.reset();
        cached.error.clear();
        try {
            cached.program = std::make_unique<GlProgram>(shader.name, source);
        } catch (const GlesError& e) {
            cached.error = e.what();
        }
    }
    if (!cached.program) throw GlesError(cached.error);
    return *cached.program;
}

// ---- properties

void GlesReplayer::BindProperties(const GlProgram& program, const std::vector<Property>& properties,
                                  const std::string& what) {
    // The first match in the given list wins, and the globals are asked only when the list has
    // none. Blit relies on this by putting its own properties at the front.
    auto find = [&](const std::string& name) -> const Property* {
        for (const auto& p : properties)
            if (p.name == name) return &p;
        auto it = globals_.find(name);
        return it == globals_.end() ? nullptr : &it->second;
    };
    glm::mat4 vp = projection_ * view_;
    // The program decides what is bound: recorded properties that it does not declare are passed
    // over. The program must be in use already, since glUniform calls write to the current one.
    for (const GlUniform& u : program.uniforms()) {
        // The built-in names are tested before the lookup, so a property of the same name cannot
        // replace them.
        if (u.name == "vd_MatrixV") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(view_));
            continue;
        }
        if (u.name == "vd_MatrixP") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(projection_));
            continue;
        }
        if (u.name == "vd_MatrixVP") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(vp));
            continue;
        }
        if (u.name == "vd_TargetSize") {
            float w = current_ ? static_cast<float>(current_->width()) : 1.0f;
            float h = current_ ? static_cast<float>(current_->height()) : 1.0f;
            glUniform4f(u.location, w, h, 1.0f / w, 1.0f / h);
            continue;
        }
        if (u.name == "vd_TopFirst") {
            glUniform1f(u.location, TopFirst(current_) ? 1.0f : 0.0f);
            continue;
        }
        const Property* p = find(u.name);
        if (u.textureUnit >= 0) {
            const GlTexture* texture = white_.get();
            if (p) {
                const TargetRef* ref = std::get_if<TargetRef>(&p->value);
                if (!ref)
                    throw GlesError(what + ": \"" + u.name + "\" is a " + ValueKind(*p) + ", not a texture");
                // Resolved before the unit is selected, since it may upload a texture or make a
                // target. Those keep the bindings as they were, so units filled earlier in the
                // loop stay intact.
                texture = &SampledTexture(*ref);
            }
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.textureUnit));
            glBindTexture(GL_TEXTURE_2D, texture->id());
            continue;
        }
        if (!p) continue;  // the program's own default (zero)
        bool ok = true;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // A recorded value may take more than one uniform type: a float of 0.5 fills a
                // vec4 with four 0.5s, and a vector gives a smaller uniform its leading
                // components. Other mismatches clear ok and are reported after the visit.
                if constexpr (std::is_same_v<T, float>) {
                    if (u.type == GL_FLOAT)
                        glUniform1f(u.location, v);
                    else if (u.type == GL_FLOAT_VEC4)
                        glUniform4f(u.location, v, v, v, v);
                    else
                        ok = false;
                } else if constexpr (std::is_same_v<T, glm::vec4>) {
                    if (u.type == GL_FLOAT_VEC4)
                        glUniform4fv(u.location, 1, glm::value_ptr(v));
                    else if (u.type == GL_FLOAT_VEC3)
                        glUniform3fv(u.location, 1, glm::value_ptr(v));
                    else if (u.type == GL_FLOAT_VEC2)
                        glUniform2fv(u.location, 1, glm::value_ptr(v));
                    else if (u.type == GL_FLOAT)
                        glUniform1f(u.location, v.x);
                    else
                        ok = false;
                } else if constexpr (std::is_same_v<T, glm::mat4>) {
                    if (u.type == GL_FLOAT_MAT4)
                        glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(v));
                    else
                        ok = false;
                } else if constexpr (std::is_same_v<T, std::vector<float>>) {
                    // The count is the smaller of the two lengths, so neither the recorded array
                    // nor the uniform is overrun: 10 values for an array of 8 set 8.
                    if (u.type == GL_FLOAT)
                        glUniform1fv(u.location,
                                     std::min<GLsizei>(u.arraySize, static_cast<GLsizei>(v.size())),
                                     v.data());
                    else
                        ok = false;
                } else if constexpr (std::is_same_v<T, std::vector<glm::vec4>>) {
                    if (u.type == GL_FLOAT_VEC4)
                        glUniform4fv(u.location,
                                     std::min<GLsizei>(u.arraySize, static_cast<GLsizei>(v.size())),
                                     reinterpret_cast<const GLfloat*>(v.data()));  // v may be empty
                    else
                        ok = false;
                } else {
                    // Textures and byte buffers end up here: neither can fill a plain uniform, as
                    // they belong to samplers and uniform blocks.
                    ok = false;
                }
            },
            p->value);
        if (!ok)
            throw GlesError(what + ": \"" + u.name + "\" is a " + ValueKind(*p) + ", which the shader \"" +
                            program.name() + "\" does not read in that form");
    }
    for (const GlUniform& block : program.blocks()) {
        const Property* p = find(block.name);
        const std::vector<std::uint8_t>* bytes =
            p ? std::get_if<std::vector<std::uint8_t>>(&p->value) : nullptr;
        if (p && !bytes)
            throw GlesError(what + ": \"" + block.name + "\" is a " + ValueKind(*p) + ", not a buffer");
        const GLint size = block.dataSize;
        auto binding = static_cast<size_t>(block.location);
        // Buffers are indexed by binding point, so any gap is filled: with one buffer made,
        // binding 3 creates three more. They are kept and refilled by later draws.
        while (uniformBuffers_.size() <= binding) {
            unsigned buffer = 0;
            glGenBuffers(1, &buffer);
            uniformBuffers_.push_back(buffer);
        }
        // Recorded bytes that cover the block go to GL as they are; bytes beyond a shorter (or no)
        // recording read as zero.
        const std::uint8_t* data = nullptr;
        if (bytes && bytes->size() >= static_cast<size_t>(size)) {
            data = bytes->data();
        } else {
            // A 64-byte block with 48 recorded bytes gets those 48 and 16 zeros. The scratch
            // vector is a member, so its memory is reused between draws.
            blockPadding_.assign(static_cast<size_t>(size), 0);
            if (bytes) std::copy(bytes->begin(), bytes->end(), blockPadding_.begin());
            data = blockPadding_.data();
        }
        glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffers_[binding]);
        glBufferData(GL_UNIFORM_BUFFER, size, data, GL_STREAM_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, static_cast<GLuint>(binding), uniformBuffers_[binding]);
    }
}

void GlesReplayer::BindInstances(const GlProgram& program, const replay::Draw& draw) {
    auto count = static_cast<GLsizei>(draw.objectToWorld.size());
    glBindBuffer(GL_ARRAY_BUFFER, instanceMatrices_);
    // Runs with the mesh's vertex array bound, which records the pointers and enables set below.
    // The copy fits because Draw has already limited the number of instances.
    glBufferSubData(GL_ARRAY_BUFFER, 0, count * static_cast<GLsizeiptr>(sizeof(glm::mat4)),
                    draw.objectToWorld.data());
    for (unsigned column = 0; column < 4; ++column) {
        // A mat4 attribute takes four consecutive locations, one for each column. Column 2 starts
        // 2 * 16 = 32 bytes into each 64-byte matrix.
        unsigned location = kObjectToWorldAttribute + column;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(column * sizeof(glm::vec4))));
        // A divisor of 1 moves on once per instance instead of once per vertex.
        glVertexAttribDivisor(location, 1);
    }
    // glVertexAttribPointer captures the array buffer bound at the time of the call, so the buffer
    // is switched before the float attributes are set up.
    glBindBuffer(GL_ARRAY_BUFFER, instanceFloats_);
    int slot = 0;
    for (const GlInstanceAttribute& a : program.floatAttributes()) {
        auto location = static_cast<GLuint>(a.location);
        const InstanceArray* array = nullptr;
        for (const auto& candidate : draw.instanceArrays)
            if (candidate.name == a.name) array = &candidate;
        if (!array) {
            // Not carried per instance: every instance reads the material's or the global float.
            glDisableVertexAttribArray(location);
            float value = 0;
            for (const auto& p : draw.material.properties)
                if (p.name == a.name && std::holds_alternative<float>(p.value))
                    value = std::get<float>(p.value);
            glVertexAttrib1f(location, value);
            continue;
        }
        // Checked before the copy, which would otherwise read past the end of the recorded values.
        if (array->values.size() < static_cast<size_t>(count))
            throw GlesError(draw.label + ": the per-instance array \"" + a.name + "\" has " +
                            std::to_string(array->values.size()) + " values for " + std::to_string(count) +
                            " instances");
        if (slot == kMaxInstanceArrays)
            throw GlesError(draw.label + ": more than " + std::to_string(kMaxInstanceArrays) +
                            " per-instance arrays");
        // Each array has its own stretch of kMaxInstances floats: slot 0 starts at 0, slot 1 at
        // kMaxInstances * 4 bytes, and the slot limit above keeps the last one inside the buffer.
        GLintptr offset =
            static_cast<GLintptr>(slot++) * kMaxInstances * static_cast<GLintptr>(sizeof(float));
        glBufferSubData(GL_ARRAY_BUFFER, offset, count * static_cast<GLsizeiptr>(sizeof(float)),
                        array->values.data());
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 1, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(offset));
        glVertexAttribDivisor(location, 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---- draws

void GlesReplayer::Execute(const replay::Blit& c) {
    const std::string what = "a blit from " + Describe(c.source) + " to " + Describe(c.destination);
    // Both ends are resolved before any state changes, so a missing source or destination leaves
    // the current target as it was.
    GlRenderTarget& destination = DrawTarget(c.destination);
    const GlTexture* source = &SampledTexture(c.source);
    bool sourceTopFirst = c.source.kind == TargetRef::Kind::Screen && upperLeft_;
    if (destination.colour() && source == destination.colour()) {
        // Drawing into what is sampled: copy it aside first.
        if (!scratch_ || scratch_->width() != destination.width() ||
            scratch_->height() != destination.height() ||
            &scratch_->colour()->format() != &destination.colour()->format())
            scratch_ = std::make_unique<GlRenderTarget>(&destination.colour()->format(), destination.width(),
                                                        destination.height(), GlDepth{}, true);
        // GL leaves the result undefined when a draw samples the texture it writes to. The copy
        // keeps the row order, so the choice of triangle below holds for it too.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, destination.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch_->framebuffer());
        glBlitFramebuffer(0, 0, destination.width(), destination.height(), 0, 0, destination.width(),
                          destination.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        source = scratch_->colour();
    }
    const GlProgram* program = copy_.get();
    if (c.material) {
        if (!c.material->shader) throw GlesError(what + ": the material has no shader");
        program = &Program(*c.material->shader, c.material->pass);
    }
    // This makes the destination the current target with its full viewport, and it stays so after
    // the blit: later draws go there until another target is set.
    BindTarget(destination, 0, 0, 0, 0);
    // The triangle is already in clip space, so a material's shader gets identity matrices. The
    // recorded ones are put back on success and on failure alike, or later draws would lose them.
    glm::mat4 savedView = view_, savedProjection = projection_;
    view_ = projection_ = glm::mat4(1.0f);
    ApplyState(c.material ? c.material->state : DrawState{}, true);
    glUseProgram(program->id());
    try {
        std::vector<Property> properties = c.material ? c.material->properties : std::vector<Property>{};
        // Put in front so that they win over properties of the same name in the material. For a
        // 200x100 source the texel size is (0.005, 0.01, 200, 100).
        properties.insert(properties.begin(), Property{"_MainTex", c.source});
        float w = static_cast<float>(source->width()), h = static_cast<float>(source->height());
        properties.insert(properties.begin(), Property{"_MainTex_TexelSize", glm::vec4(1 / w, 1 / h, w, h)});
        BindProperties(*program, properties, what);
        // The scratch copy, when one was made, is sampled in the source's place.
        if (const GlUniform* u = program->Find("_MainTex"); u && u->textureUnit >= 0) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u->textureUnit));
            glBindTexture(GL_TEXTURE_2D, source->id());
        }
    } catch (...) {
        view_ = savedView, projection_ = savedProjection;
        throw;
    }
    view_ = savedView, projection_ = savedProjection;
    // Rows are copied in memory order unless the two images lie the other way round in memory; the
    // upper-left convention turns the triangle itself over.
    bool flip = upperLeft_ != (sourceTopFirst != TopFirst(&destination));
    const GlMesh& triangle = flip ? *fullTriangleFlipped_ : *fullTriangle_;
    triangle.Bind();
    for (unsigned column = 0; column < 4; ++column) {
        // A blit has no instances, so shaders written for instanced draws read constants: together
        // the four columns form an identity matrix, column 2 being (0, 0, 1, 0).
        glDisableVertexAttribArray(kObjectToWorldAttribute + column);
        glm::vec4 identity(0.0f);
        identity[static_cast<int>(column)] = 1.0f;
        glVertexAttrib4fv(kObjectToWorldAttribute + column, glm::value_ptr(identity));
    }
    for (const GlInstanceAttribute& a : program->floatAttributes()) {
        glDisableVertexAttribArray(static_cast<GLuint>(a.location));
        // Attributes that are normally carried per instance read 0 in a blit.
        glVertexAttrib1f(static_cast<GLuint>(a.location), 0.0f);
    }
    triangle.Draw(0, 1);
    glBindVertexArray(0);
    ++report_->blits;
}

void GlesReplayer::Execute(const replay::Draw& c) {
    const std::string what = c.label.empty() ? std::string("a draw") : c.label;
    if (!current_) throw GlesError(what + ": no usable target");
    if (!c.mesh) throw GlesError(what + ": no mesh");
    if (!c.material.shader) throw GlesError(what + ": no shader");
    auto instances = c.objectToWorld.size();
    // Nothing to draw is not an error, and returning here also spares the uploads.
    if (instances == 0) return;
    if (instances > static_cast<size_t>(kMaxInstances))
        throw GlesError(what + ": " + std::to_string(instances) + " instances, more than " +
                        std::to_string(kMaxInstances));
    const GlMesh& mesh = Upload(*c.mesh);
    const GlProgram& program = Program(*c.material.shader, c.material.pass);
    // The program is put in use before its uniforms are set, and the mesh is bound before the
    // instance attributes, which are recorded in its vertex array.
    glUseProgram(program.id());
    BindProperties(program, c.material.properties, what);
    mesh.Bind();
    BindInstances(program, c);
    ApplyState(c.material.state, false);
    // A negative submesh index is drawn as submesh 0.
    mesh.Draw(static_cast<size_t>(std::max(c.subMesh, 0)), static_cast<int>(instances));
    // Unbound so that later attribute or index buffer calls cannot alter this mesh's vertex array.
    glBindVertexArray(0);
    ++report_->draws;
}

// ---- read-back

RgbaImage GlesReplayer::ReadBack(const TargetRef& target) {
    // Reading makes nothing: a render texture not held has no pixels to read.
    if (target.kind == TargetRef::Kind::RenderTexture && !renderTextures_.contains(target.id))
        throw GlesError(Describe(target) + " is not held");
    // Temporaries go back to the pool when Replay ends, so between frames only the screen and held
    // render textures can be read; plain textures are refused here.
    GlRenderTarget& t = DrawTarget(target);
    if (!t.colour()) throw GlesError(Describe(target) + " has no colour to read");
    // The flag passes on which way the rows lie in memory, since the screen may be stored top row
    // first while other targets are not.
    return ReadFramebuffer(t.framebuffer(), t.width(), t.height(), TopFirst(&t));
}

}  // namespace engine::gles
