/*
 * Turns a recorded frame into text that can be compared line by line. FrameRecord::ToText walks
 * the cameras and their records, RecordToText picks the Text overload for each record, and that
 * overload joins pieces made by small helpers for floats, matrices, targets, property maps and
 * stencil state. Nothing here keeps state, so equal records give equal text. A change to a helper
 * alters the lines of every record kind that uses it, and with them the golden files.
 */
#include "engine/graphics/frame_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/graphics/graphics_buffer.h"
#include "engine/graphics/shader_ids.h"

namespace engine {
namespace {

// Six significant digits, and rounding noise near zero as 0, so golden text does not depend on how a
// build ordered its float operations.
std::string F(float v) {
    // The cut comes before formatting because %.6g counts significant digits, not decimals:
    // 0.000001 would print as 1e-06. With the cut it prints 0, while 0.00001 still prints as
    // 1e-05.
    if (std::fabs(v) < 5e-6f) v = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6g", static_cast<double>(v));
    std::string s = buffer;
    return s == "-0" ? "0" : s;
}

std::string V(const Vector4& v) {
    return "(" + F(v.x) + "," + F(v.y) + "," + F(v.z) + "," + F(v.w) + ")";
}

std::string C(const Color& c) {
    return V(c.ToVector4());
}

// Row by row.
std::string M(const Matrix4x4& m) {
    // Commas part the columns and semicolons the rows, so the identity reads
    // [1,0,0,0;0,1,0,0;0,0,1,0;0,0,0,1].
    std::string s = "[";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            s += F(m(r, c));
            if (c < 3) s += ",";
        }
        if (r < 3) s += ";";
    }
    return s + "]";
}

// The short form, for places that only need to tell targets apart. A temporary shows both its pool
// slot and its claimed name, as in rt2:_Tmp, since a slot can be claimed again under another name.
std::string T(const TargetRef& t) {
    switch (t.kind) {
        case TargetRef::Kind::None:
            return "none";
        case TargetRef::Kind::Screen:
            return "screen";
        case TargetRef::Kind::Texture:
            return "texture:" + t.name;
        case TargetRef::Kind::Temporary:
            return "rt" + std::to_string(t.id) + ":" + t.name;
    }
    // Reached only by a kind outside the enumerators.
    return "?";
}

std::string Desc(const TargetRef& t) {
    std::string s = T(t) + " " + std::to_string(t.width) + "x" + std::to_string(t.height) + " " +
                    RenderTextureFormatName(t.format) + " depth=" + std::to_string(t.depthBits);
    // Printed only when there are stencil bits, so a line without this part means zero.
    if (t.stencilBits) s += " stencil=" + std::to_string(t.stencilBits);
    return s + " " + FilterModeName(t.filter);
}

// std::visit needs an overload that accepts each alternative of PropertyValue, so a new
// alternative that none accepts stops the build.
std::string Value(const PropertyValue& value) {
    struct Visitor {
        std::string operator()(float v) const { return F(v); }
        std::string operator()(const Vector4& v) const { return V(v); }
        std::string operator()(const Matrix4x4& m) const { return M(m); }
        std::string operator()(const RenderTargetIdentifier& t) const {
            switch (t.kind) {
                case RenderTargetIdentifier::Kind::None:
                    return "none";
                case RenderTargetIdentifier::Kind::CameraTarget:
                    return "camera";
                case RenderTargetIdentifier::Kind::Temporary:
                    return "temp:" + PropertyName(t.nameId);
                case RenderTargetIdentifier::Kind::Texture:
                    // A Texture identifier must carry a texture here; the pointer is used without
                    // a test.
                    return "texture:" + t.texture->name();
            }
            return "?";
        }
        std::string operator()(const ConstantBufferBinding& b) const {
            // The second number is a length, not an end: offset 256 and size 64 print as [256+64].
            // A missing buffer prints as id 0.
            return "buffer#" + std::to_string(b.buffer ? b.buffer->instanceId() : 0) + "[" + std::to_string(b.offset) +
                   "+" + std::to_string(b.size) + "]";
        }
        std::string operator()(const std::vector<float>& a) const {
            std::string s = "[";
            for (std::size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + F(a[i]);
            return s + "]";
        }
    };
    return std::visit(Visitor{}, value);
}

// Sorted by name, so the text does not depend on the order ids were handed out.
std::string Props(const std::shared_ptr<const PropertyMap>& map) {
    // A missing map and an empty one read the same, so the text does not tell a draw without a
    // block from one with an empty block.
    if (!map || map->empty()) return "{}";
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [id, value] : *map) entries.emplace_back(PropertyName(id), Value(value));
    std::sort(entries.begin(), entries.end());
    std::string s = "{";
    for (std::size_t i = 0; i < entries.size(); ++i) s += (i ? " " : "") + entries[i].first + "=" + entries[i].second;
    return s + "}";
}

std::string MaterialText(const std::shared_ptr<Material>& m, int pass) {
    // Without a material the pass is left out too, since it would select nothing.
    if (!m) return "material=none";
    return "material=" + m->name() + " shader=" + m->shader()->name() + " pass=" + std::to_string(pass);
}

// Gives an empty string unless the block overrides stencil, and otherwise starts with its own
// space, so callers append it without a separator. Each face lists its compare function, then the
// pass, fail and depth-fail operations, front face first.
std::string Stencil(const RenderStateBlock& b) {
    if (!(b.mask & RenderStateBlock::kStencil)) return "";
    const auto& s = b.stencilState;
    return " stencil=(ref " + std::to_string(b.stencilReference) + " read " + std::to_string(s.readMask) + " write " +
           std::to_string(s.writeMask) + " " + CompareFunctionName(s.compareFront) + " " + StencilOpName(s.passFront) +
           "/" + StencilOpName(s.failFront) + "/" + StencilOpName(s.zFailFront) + " back " +
           CompareFunctionName(s.compareBack) + " " + StencilOpName(s.passBack) + "/" + StencilOpName(s.failBack) +
           "/" + StencilOpName(s.zFailBack) + ")";
}

struct Text {
    std::string operator()(const record::BeginCamera& r) const {
        // The viewport goes through the vector format as x, y, width, height. Both projections are
        // printed, so a difference between the camera's own matrix and the device's form shows up
        // in the text.
        return "camera \"" + r.camera + "\" target=" + Desc(r.target) + " viewport=" + V({r.viewport.x, r.viewport.y, r.viewport.width, r.viewport.height}) +
               " clear=" + CameraClearFlagsName(r.clearFlags) + " background=" + C(r.background) +
               " flipped=" + (r.projectionFlipped ? "1" : "0") + " view=" + M(r.view) + " projection=" + M(r.projection) +
               " device=" + M(r.deviceProjection);
    }
    std::string operator()(const record::BeginPass& r) const {
        return "pass \"" + r.pass + "\" event=" + std::to_string(r.event) + " native=" + (r.nativeRenderPass ? "1" : "0");
    }
    std::string operator()(const record::ClaimTarget& r) const { return "claim " + Desc(r.target); }
    // The short form is enough, as the claim line already gave the size and format.
    std::string operator()(const record::ReleaseTarget& r) const { return "release " + T(r.target); }
    std::string operator()(const record::SetTarget& r) const {
        // The size is taken from the colour target alone; a default, unresolved colour reads 0x0.
        return "target color=" + T(r.color) + " depth=" + T(r.depth) + " size=" + std::to_string(r.color.width) + "x" +
               std::to_string(r.color.height);
    }
    std::string operator()(const record::Clear& r) const {
        // The explicit std::string is needed: two character pointers cannot be added.
        return std::string("clear") + (r.color ? " color" : "") + (r.depth ? " depth" : "") +
               (r.stencil ? " stencil" : "") + " value=" + C(r.value) + " z=" + F(r.depthValue);
    }
    std::string operator()(const record::Blit& r) const {
        return "blit " + T(r.source) + " -> " + T(r.dest) + " " + MaterialText(r.material, r.pass) +
               (r.material ? " props=" + Props(r.materialProperties) : "");
    }
    std::string operator()(const record::SetGlobal& r) const {
        // A resolved target is preferred because it names the actual pool slot, such as rt2:_Tmp,
        // where the identifier in the value would only give temp:_Tmp.
        return "global " + PropertyName(r.nameId) + "=" + (r.texture.valid() ? T(r.texture) : Value(r.value));
    }
    std::string operator()(const record::SetViewProjection& r) const {
        return "viewprojection view=" + M(r.view) + " projection=" + M(r.projection);
    }
    std::string operator()(const record::Draw& r) const {
        // The renderer part appears only for renderer-list draws. The globals and the mesh's
        // contents are not printed, so draws that differ only there give the same line.
        return "draw " + (r.renderer.empty() ? std::string() : "renderer=\"" + r.renderer + "\" ") + "mesh=" + r.meshName +
               " sub=" + std::to_string(r.subMesh) + " " + MaterialText(r.material, r.pass) + " queue=" +
               std::to_string(r.queue) + " matrix=" + M(r.matrix) + " props=" + Props(r.materialProperties) +
               " block=" + Props(r.block) + Stencil(r.stateOverride);
    }
    std::string operator()(const record::DrawInstanced& r) const {
        std::string s = "instanced mesh=" + r.meshName + " sub=" + std::to_string(r.subMesh) + " " +
                        MaterialText(r.material, r.pass) + " count=" + std::to_string(r.count) + " matrices=";
        // Reads the first count matrices, so the array must hold at least that many.
        for (int i = 0; i < r.count; ++i) s += (i ? "," : "") + M((*r.matrices)[static_cast<std::size_t>(i)]);
        return s + " block=" + Props(r.block);
    }
    std::string operator()(const record::DrawRenderers& r) const {
        std::string tags;
        for (const auto& t : r.tags) tags += (tags.empty() ? "" : ",") + t;
        char masks[64];
        // Eight padded digits keep the masks aligned: 0x20 prints as 00000020. The whole text
        // takes 34 characters plus the terminator, well within the buffer.
        std::snprintf(masks, sizeof masks, "layers=%08x rendering=%08x", r.layerMask, r.renderingLayerMask);
        return "renderers tags=" + tags + " queue=" + std::to_string(r.queueMin) + ".." + std::to_string(r.queueMax) +
               " " + masks + " motion=" + (r.excludeMotionVectorObjects ? "excluded" : "included") + " sort=" +
               r.sorting + Stencil(r.stateOverride) + " drawn=" + std::to_string(r.drawn);
    }
    std::string operator()(const record::InvertCulling& r) const { return std::string("invertculling ") + (r.invert ? "on" : "off"); }
    std::string operator()(const record::BeginSample& r) const { return "sample begin \"" + r.name + "\""; }
    std::string operator()(const record::EndSample& r) const { return "sample end \"" + r.name + "\""; }
};

// Each phrase must read on from the pass name and lead into the quoted object name, because
// Message places it between the two.
const char* KindText(PoolIssue::Kind kind) {
    switch (kind) {
        case PoolIssue::Kind::TargetNotReleased:
            return "did not release the temporary target";
        case PoolIssue::Kind::CommandBufferNotReturned:
            return "did not return the command buffer";
        case PoolIssue::Kind::ReleaseNeverClaimed:
            return "released the unclaimed temporary target";
    }
    return "?";
}

}  // namespace

std::string PoolIssue::Message() const {
    // Reads, for example: Render pass 'Bloom' did not release the temporary target '_Tmp' in the
    // frame of camera 'Main'.
    return "Render pass '" + pass + "' " + KindText(kind) + " '" + name + "' in the frame of camera '" + camera + "'";
}

std::string RecordToText(const Record& record) {
    return std::visit(Text{}, record);
}

std::string FrameRecord::ToText() const {
    std::string out;
    for (const auto& camera : cameras) {
        // The camera's heading comes from its own BeginCamera record, not from CameraRecord's
        // name.
        for (const auto& r : camera.records) out += RecordToText(r) + "\n";
    }
    // Issues belong to the frame, so they follow all cameras, and each names its camera itself.
    // The frame number is not written, so the same work in two frames gives the same text.
    for (const auto& issue : issues) out += "issue " + issue.Message() + "\n";
    return out;
}

}  // namespace engine
