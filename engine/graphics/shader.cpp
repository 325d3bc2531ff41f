/*
 * Turns JSON shader entries into Shader objects, lets live shaders be looked up by name, and holds
 * the single sheet of global properties. ParseShader reads the passes in order, with ParseState
 * filling in the fixed-function state of each, and hands them to Shader::Create. The constructor
 * checks them there, and the registry entry added afterwards is what Find searches. A shader built
 * through the constructor alone never enters the registry. The global setters and getters all go
 * through the sheet behind globals().
 */
#include "engine/graphics/shader.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/json_reader.h"

namespace engine {
namespace {

// Live shaders by name, for Find; main thread only, like every graphics object.
std::vector<std::weak_ptr<Shader>>& Registry() {
    // Weak pointers, so that being listed here does not keep a shader alive.
    static std::vector<std::weak_ptr<Shader>> registry;
    return registry;
}

using nlohmann::json;

// Compares the string under key with names and returns the enumerator whose value is the matching
// index. "Back" sits at index 2 of kCullNames, so it becomes static_cast<E>(2). The comparison is
// exact, so "back" is unknown. A key that Member does not find gives the fallback, while a value
// that is no string, or is not in the table, throws.
template <class E, std::size_t N>
E ParseEnum(const json& object, const char* key, E fallback, const char* const (&names)[N],
            const std::string& where) {
    const json* value = Member(object, key);
    if (value == nullptr) return fallback;
    if (value->is_string()) {
        for (std::size_t i = 0; i < N; ++i) {
            if (value->get<std::string>() == names[i]) return static_cast<E>(i);
        }
    }
    throw std::runtime_error(where + ": unknown " + key + " " + value->dump());
}

// The position of a name is the value of its enumerator, so these tables must follow the order of
// their enums, starting at 0. This one and the stencil table are also read the other way, from
// value to name, by the functions below.
constexpr const char* kCompareNames[] = {"Disabled", "Never",    "Less",         "Equal", "LessEqual",
                                         "Greater",  "NotEqual", "GreaterEqual", "Always"};
constexpr const char* kStencilOpNames[] = {"Keep",          "Zero",   "Replace",       "IncrementSaturate",
                                           "DecrementSaturate", "Invert", "IncrementWrap", "DecrementWrap"};
constexpr const char* kCullNames[] = {"Off", "Front", "Back"};
constexpr const char* kBlendNames[] = {"Opaque", "Alpha", "Additive"};

// The range handed to ReadWhole is what eight bits can hold. If it were wider, the cast would
// wrap, turning 256 into 0.
std::uint8_t Byte(const json& object, const char* key, std::uint8_t fallback, const std::string& where) {
    const json* value = Member(object, key);
    return value == nullptr ? fallback
                            : static_cast<std::uint8_t>(ReadWhole(*value, 0, 255, where + " " + key));
}

// Starts from a default PassState and replaces only what the JSON gives, so the defaults of
// missing keys live in PassState and not here.
PassState ParseState(const json& pass, const std::string& where) {
    PassState state;
    state.cull = ParseEnum(pass, "cull", state.cull, kCullNames, where);
    if (const json* zWrite = Member(pass, "zWrite")) state.zWrite = ReadFlag(*zWrite, where + " zWrite");
    state.zTest = ParseEnum(pass, "zTest", state.zTest, kCompareNames, where);
    state.blend = ParseEnum(pass, "blend", state.blend, kBlendNames, where);
    // Without a stencil object the default stencil state and reference stay. With one, each
    // missing field takes the value given here: Always, Keep for the three operations, 255 for
    // both masks and 0 for the reference.
    if (const json* s = Member(pass, "stencil")) {
        if (!s->is_object()) throw std::runtime_error(where + ": stencil must be an object");
        const std::string at = where + " stencil";
        const auto compare = ParseEnum(*s, "comp", CompareFunction::Always, kCompareNames, where);
        const auto passOp = ParseEnum(*s, "pass", StencilOp::Keep, kStencilOpNames, where);
        const auto fail = ParseEnum(*s, "fail", StencilOp::Keep, kStencilOpNames, where);
        const auto zFail = ParseEnum(*s, "zFail", StencilOp::Keep, kStencilOpNames, where);
        state.stencil = StencilState::Both(compare, passOp, fail, zFail, Byte(*s, "readMask", 255, at),
                                           Byte(*s, "writeMask", 255, at));
        state.stencilReference = Byte(*s, "ref", 0, at);
    }
    return state;
}

}  // namespace

// The value indexes the table unchecked, so it must be one of the named enumerators.
const char* CompareFunctionName(CompareFunction f) {
    return kCompareNames[static_cast<int>(f)];
}
const char* StencilOpName(StencilOp op) {
    return kStencilOpNames[static_cast<int>(op)];
}

Shader::Shader(std::string name, std::vector<ShaderPass> passes, int renderQueue, bool supportsInstancing)
    : Asset(std::move(name), AssetType::Shader),
      passes_(std::move(passes)),
      renderQueue_(renderQueue),
      supportsInstancing_(supportsInstancing),
      instanceId_(NextGraphicsInstanceId()) {
    // The constructor's parameter has been moved into the base class by now, so the messages read
    // the name through this->name(). The checks likewise read the members and not the parameters.
    if (passes_.empty()) throw std::invalid_argument("shader '" + this->name() + "' has no passes");
    if (passes_.size() > kMaxPasses) throw std::invalid_argument("shader '" + this->name() + "' has too many passes");
    // Both ends are allowed: 0 and 5000 pass, -1 and 5001 throw.
    if (renderQueue_ < 0 || renderQueue_ > RenderQueue::kMax)
        throw std::invalid_argument("shader '" + this->name() + "' has a render queue out of range");
    // From here on every pass has a valid tag. ParseShader relies on this, as it leaves lightMode
    // unset for a pass without the tag.
    for (auto& pass : passes_) {
        if (!pass.lightMode.valid()) pass.lightMode = PassTags::DefaultUnlit();
    }
}

std::shared_ptr<Shader> Shader::Create(std::string name, std::vector<ShaderPass> passes, int renderQueue,
                                       bool supportsInstancing) {
    // Built before the registry is touched, so a shader whose constructor throws is never listed.
    auto shader = std::make_shared<Shader>(std::move(name), std::move(passes), renderQueue, supportsInstancing);
    auto& registry = Registry();
    // Dropping dead entries at each creation keeps the list from growing with every shader ever
    // made.
    std::erase_if(registry, [](const std::weak_ptr<Shader>& w) { return w.expired(); });
    registry.push_back(shader);
    return shader;
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    auto& registry = Registry();
    // Walks from the newest entry back, so that of two live shaders with one name the later one is
    // found. The locked pointer keeps the shader alive while it is checked, and one already marked
    // destroyed is passed over even if something still holds it.
    for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
        auto shader = it->lock();
        if (shader && !shader->destroyed() && shader->name() == name) return shader;
    }
    return nullptr;
}

// A default-constructed tag finds nothing, because the constructor left no pass with an invalid
// one.
int Shader::FindPassByTag(ShaderTagId tag) const {
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        if (passes_[i].lightMode == tag) return static_cast<int>(i);
    }
    return -1;
}

// When several passes share the name, the first one wins.
int Shader::FindPass(std::string_view passName) const {
    for (std::size_t i = 0; i < passes_.size(); ++i) {
        if (passes_[i].name == passName) return static_cast<int>(i);
    }
    return -1;
}

// One sheet for the whole process, made on the first call. Callers get the sheet itself and not a
// copy, so a change through the reference is a change to the globals.
PropertySheet& Shader::globals() {
    static PropertySheet sheet;
    return sheet;
}
void Shader::ResetGlobals() {
    globals().Clear();
}
void Shader::SetGlobalFloat(int id, float value) {
    globals().Set(id, value);
}
void Shader::SetGlobalVector(int id, Vector4 value) {
    globals().Set(id, value);
}
void Shader::SetGlobalMatrix(int id, const Matrix4x4& value) {
    globals().Set(id, value);
}
void Shader::SetGlobalTexture(int id, RenderTargetIdentifier value) {
    globals().Set(id, std::move(value));
}
void Shader::SetGlobalFloatArray(int id, std::vector<float> values) {
    globals().Set(id, std::move(values));
}
// A value stored with another type counts as missing: after SetGlobalVector on an id, this returns
// 0 for it, since one id holds one value of one type. The other getters work the same way, each
// with its own default.
float Shader::GetGlobalFloat(int id) {
    const float* v = globals().Get<float>(id);
    return v ? *v : 0.0f;
}
Vector4 Shader::GetGlobalVector(int id) {
    const Vector4* v = globals().Get<Vector4>(id);
    return v ? *v : Vector4::zero();
}
// The default is the identity, so transforming by a matrix that was never set changes nothing.
Matrix4x4 Shader::GetGlobalMatrix(int id) {
    const Matrix4x4* v = globals().Get<Matrix4x4>(id);
    return v ? *v : Matrix4x4::identity();
}
RenderTargetIdentifier Shader::GetGlobalTexture(int id) {
    const RenderTargetIdentifier* v = globals().Get<RenderTargetIdentifier>(id);
    return v ? *v : RenderTargetIdentifier();
}

std::shared_ptr<Shader> ParseShader(const std::string& assetName, const std::vector<std::uint8_t>& bytes) {
    const std::string where = "shader " + assetName;
    JsonReader reader(where);
    // Must come before Read, the call it is meant to limit. The maximum is the same one the
    // constructor checks.
    reader.Limit("passes", Shader::kMaxPasses, where + " has too many passes");
    const json root = reader.Read(bytes);
    if (!root.is_object()) throw std::runtime_error(where + " is not an object");
    const json* passesJson = Member(root, "passes");
    if (passesJson == nullptr || !passesJson->is_array() || passesJson->empty())
        throw std::runtime_error(where + " has no passes");
    std::vector<ShaderPass> passes;
    for (const json& p : *passesJson) {
        // The pass is appended only at the end of the loop body, so the size is the index of the
        // pass being read, and the first is reported as "pass 0".
        const std::string at = where + " pass " + std::to_string(passes.size());
        if (!p.is_object()) throw std::runtime_error(at + " is not an object");
        ShaderPass pass;
        if (const json* name = Member(p, "name")) pass.name = ReadText(*name, at + " name");
        if (const json* tags = Member(p, "tags")) {
            if (!tags->is_object()) throw std::runtime_error(at + ": tags must be an object");
            for (const auto& [key, value] : tags->items())
                pass.tags[key] = ReadText(value, at + " tag " + key);
        }
        // The tag is interned for fast comparison and also stays in tags as written.
        if (auto it = pass.tags.find("LightMode"); it != pass.tags.end()) pass.lightMode = ShaderTagId(it->second);
        pass.state = ParseState(p, at);
        if (const json* program = Member(p, "program")) pass.program = ReadText(*program, at + " program");
        passes.push_back(std::move(pass));
    }
    int renderQueue = RenderQueue::kGeometry;
    if (const json* queue = Member(root, "renderQueue"))
        renderQueue = static_cast<int>(ReadWhole(*queue, 0, RenderQueue::kMax, where + " renderQueue"));
    bool instancing = false;
    if (const json* flag = Member(root, "instancing")) instancing = ReadFlag(*flag, where + " instancing");
    try {
        return Shader::Create(assetName, std::move(passes), renderQueue, instancing);
    } catch (const std::invalid_argument& e) {
        // The constructor reports bad arguments as std::invalid_argument, which is not a
        // std::runtime_error. It is converted so that callers can catch the one type that the
        // header promises.
        throw std::runtime_error(e.what());
    }
}

}  // namespace engine
