// The bundle loaders of the graphics asset types. Every refusal names the asset and the reason.
#include "engine/graphics/graphics_assets.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/shader.h"
#include "engine/json_reader.h"

namespace engine {
namespace {

using nlohmann::json;

// Turns the bytes of one bundle entry into a texture, mesh, shader, material or renderer data
// object. PNG bytes go to the decoder and shader bytes to ParseShader; the other three loaders
// register caps and typed lists on a JsonReader, parse, then take the values out and build the
// asset. The registrations must come before the parse, because they are applied while the JSON is
// read. Materials and renderer data also look up other assets through the context, so what they
// name must be obtainable by then.
json ReadObject(JsonReader& reader, const std::vector<std::uint8_t>& bytes, const std::string& where) {
    json value = reader.Read(bytes);
    if (!value.is_object()) throw std::runtime_error(where + " is not an object");
    return value;
}

// The member under key, which must be an object when present; an empty object when absent.
const json& Section(const json& root, const char* key, const std::string& where) {
    // Static because the function returns a reference: callers loop over items() of the result, so
    // the empty object has to outlive the call.
    static const json none = json::object();
    const json* s = Member(root, key);
    if (s == nullptr) return none;
    if (!s->is_object()) throw std::runtime_error(where + " " + key + " must be an object");
    return *s;
}

// The float list under key, cut into tuples of N; none when the key is absent.
template <class V, std::size_t N>
std::vector<V> Tuples(JsonReader& reader, const json& root, const char* key, const std::string& where) {
    std::vector<V> out;
    const json* value = Member(root, key);
    if (value == nullptr) return out;
    const auto flat = reader.TakeFloats(*value, where + " " + key);
    // Seven numbers with N = 3 leave a remainder of 1 and are refused, which also keeps flat[i +
    // 2] inside the list. An empty list passes and gives no tuples.
    if (flat.size() % N != 0)
        throw std::runtime_error(where + " " + key + " needs " + std::to_string(N) + " numbers per entry");
    out.reserve(flat.size() / N);
    for (std::size_t i = 0; i < flat.size(); i += N) {
        // Only the chosen branch is compiled for a given V, so Vector2 need not accept three
        // values. The else branch takes two numbers for any N other than 3, so a new tuple size
        // needs its own branch.
        if constexpr (N == 3) {
            out.push_back({flat[i], flat[i + 1], flat[i + 2]});
        } else {
            out.push_back({flat[i], flat[i + 1]});
        }
    }
    return out;
}

// The caps set on the reader stop lists that are too long; this exact test also catches short
// ones. Callers rely on it when they index f[3] or pass a bare pointer to 16 floats.
std::vector<float> FloatsOfLength(JsonReader& reader, const json& value, std::size_t n,
                                  const std::string& where) {
    auto out = reader.TakeFloats(value, where);
    if (out.size() != n) throw std::runtime_error(where + " needs " + std::to_string(n) + " numbers");
    return out;
}

}  // namespace

std::shared_ptr<Asset> LoadTexture2DAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    try {
        auto texture = DecodePng(bytes.data(), bytes.size(), context.name, context.budget);
        // Charged only after a successful decode, by the size of the decoded data rather than of
        // the PNG. The change goes through the caller's context, so it outlasts this call.
        context.budget -= static_cast<std::int64_t>(texture->GetRawTextureData().size());
        return texture;
    } catch (const std::exception& e) {
        throw std::runtime_error("texture " + context.name + ": " + e.what());
    }
}

std::shared_ptr<Asset> LoadMeshAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    const std::string where = "mesh " + context.name;
    // The lists are read straight into typed storage, and their caps hold while they are read.
    JsonReader reader(where);
    // The caps below count single numbers, not vertices: a maximum of 1000 vertices would allow
    // 3000 numbers in vertices and normals and 2000 in uv.
    const std::size_t maxVertices = Mesh::kMaxVertices;
    reader.Floats("vertices", where + " vertices")
        .Limit("vertices", 3 * maxVertices, where + " has too many vertices")
        .Floats("normals", where + " normals")
        .Limit("normals", 3 * maxVertices, where + " has too many normals")
        .Floats("uv", where + " uv")
        .Limit("uv", 2 * maxVertices, where + " has too many texture coordinates")
        .Int32s("triangles", where + " triangles")
        .Limit("triangles", Mesh::kMaxIndices, where + " has too many indices")
        .Limit("subMeshes", Mesh::kMaxSubMeshes, where + " has too many sub-meshes")
        .Int32s("subMeshes/*", where + " subMeshes")
        .Limit("subMeshes/*", Mesh::kMaxIndices, where + " has too many indices", true);
    const json root = ReadObject(reader, bytes, where);
    // From here the mesh is built from root and the reader alone; nothing below may read bytes.
    bytes = {};
    MeshData data;
    data.vertices = Tuples<Vector3, 3>(reader, root, "vertices", where);
    data.normals = Tuples<Vector3, 3>(reader, root, "normals", where);
    data.uv = Tuples<Vector2, 2>(reader, root, "uv", where);
    // subMeshes wins when both keys are present, and triangles is then ignored. Its inner lists
    // become sub-meshes in the order they are written.
    if (const json* subs = Member(root, "subMeshes")) {
        if (!subs->is_array() || subs->empty())
            throw std::runtime_error(where + " subMeshes must be a non-empty array");
        for (const json& s : *subs) data.subMeshes.push_back(reader.TakeInt32s(s, where + " subMeshes"));
    } else if (const json* triangles = Member(root, "triangles")) {
        data.subMeshes.push_back(reader.TakeInt32s(*triangles, where + " triangles"));
    } else {
        // With neither key the mesh still gets one sub-mesh, with no indices, so the constructor
        // is handed at least one in every case.
        data.subMeshes.emplace_back();
    }
    std::shared_ptr<Mesh> mesh;
    try {
        // The constructor's invalid_argument gains the mesh name here. Other exceptions, and those
        // from the upload below, pass through unchanged.
        mesh = std::make_shared<Mesh>(context.name, std::move(data));
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    mesh->UploadMeshData(false);
    return mesh;
}

std::shared_ptr<Asset> LoadShaderAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    return ParseShader(context.name, bytes);
}

std::shared_ptr<Asset> LoadMaterialAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    const std::string where = "material " + context.name;
    JsonReader reader(where);
    // Builds the message maker for a section: in material Rock, kind "vector" and key "_V" give
    // "material Rock vector _V". kind is copied because it is gone once this lambda returns; where
    // can be held by reference because it is declared before the reader and so outlives it.
    auto named = [&](const char* kind) {
        return [&where, kind](const std::string& key) { return where + " " + kind + " " + key; };
    };
    // Words the refusal of an overlong list exactly as FloatsOfLength words that of a short one,
    // so both read "material Rock vector _V needs 4 numbers".
    auto needs = [&](const char* kind, std::size_t n) {
        return [&where, kind, n](const std::string& key) {
            return where + " " + kind + " " + key + " needs " + std::to_string(n) + " numbers";
        };
    };
    reader.Floats("vectors/*", named("vector"))
        .Limit("vectors/*", 4, needs("vector", 4))
        .Floats("colors/*", named("colour"))
        .Limit("colors/*", 4, needs("colour", 4))
        .Floats("matrices/*", named("matrix"))
        .Limit("matrices/*", 16, needs("matrix", 16))
        .Floats("floatArrays/*", named("float array"))
        .Limit("floatArrays/*", 1023, [&where](const std::string& key) {
            return where + " float array " + key + " is longer than 1023";
        });
    const json root = ReadObject(reader, bytes, where);
    const json* shaderName = Member(root, "shader");
    if (shaderName == nullptr || !shaderName->is_string())
        throw std::runtime_error(where + " names no shader");
    const std::string name = shaderName->get<std::string>();
    // A shader found through the context comes before a loaded one of the same name. The cast is
    // unchecked and relies on the Shader type asked for; a null result stays null and leads to the
    // fallback.
    std::shared_ptr<Shader> shader = std::static_pointer_cast<Shader>(context.Find(name, AssetType::Shader));
    if (!shader) shader = Shader::Find(name);
    if (!shader) throw std::runtime_error(where + " uses the shader '" + name + "', which is not loaded");
    auto material = std::make_shared<Material>(shader, context.name);
    // An absent renderQueue or instancing key leaves the value the Material was constructed with.
    if (const json* queue = Member(root, "renderQueue"))
        material->SetRenderQueue(
            static_cast<int>(ReadWhole(*queue, -1, RenderQueue::kMax, where + " renderQueue")));
    if (const json* flag = Member(root, "instancing"))
        material->SetEnableInstancing(ReadFlag(*flag, where + " instancing"));
    for (const auto& [key, v] : Section(root, "floats", where).items())
        material->SetFloat(key, ReadFloat(v, where + " float " + key));
    for (const auto& [key, v] : Section(root, "vectors", where).items()) {
        const auto f = FloatsOfLength(reader, v, 4, where + " vector " + key);
        material->SetVector(key, Vector4(f[0], f[1], f[2], f[3]));
    }
    // Colours are applied after vectors, so a key present in both sections is set twice, the
    // colour last.
    for (const auto& [key, v] : Section(root, "colors", where).items()) {
        const auto f = FloatsOfLength(reader, v, 4, where + " colour " + key);
        material->SetColor(key, Color(f[0], f[1], f[2], f[3]));
    }
    for (const auto& [key, v] : Section(root, "matrices", where).items()) {
        const auto f = FloatsOfLength(reader, v, 16, where + " matrix " + key);
        // The numbers run down the columns: f[0] to f[3] are the first column and f[4] starts the
        // second.
        material->SetMatrix(key, Matrix4x4::FromColumnMajor(f.data()));
    }
    // No exact length is asked for here, so any array up to the cap is accepted.
    for (const auto& [key, v] : Section(root, "floatArrays", where).items())
        material->SetFloatArray(key, reader.TakeFloats(v, where + " float array " + key));
    for (const auto& [key, v] : Section(root, "textures", where).items()) {
        if (!v.is_string()) throw std::runtime_error(where + " texture " + key + " must name a texture");
        // Require is used where the shader uses Find, since a texture has no second place to be
        // looked up.
        material->SetTexture(key, context.Require<Texture2D>(v.get<std::string>(), AssetType::Texture2D));
    }
    return material;
}

std::shared_ptr<Asset> LoadRendererDataAsset(const AssetLoadContext& context,
                                             std::vector<std::uint8_t> bytes) {
    const std::string where = "renderer data " + context.name;
    JsonReader reader(where);
    reader.Limit("features", RendererData::kMaxFeatures, where + " has too many features");
    // Not const, unlike the other loaders' roots, because the settings objects are moved out of it
    // below.
    json root = ReadObject(reader, bytes, where);
    std::vector<RendererFeatureData> out;
    // contains is asked first because operator[] on a mutable object would insert a missing key.
    // Without features the result is renderer data with an empty list.
    json* features = root.contains("features") ? &root["features"] : nullptr;
    if (features == nullptr) return std::make_shared<RendererData>(context.name, std::move(out));
    if (!features->is_array()) throw std::runtime_error(where + " features must be an array");
    for (json& f : *features) {
        // One entry is pushed per feature, so the size of out is the zero-based index of the
        // current one: the second is reported as "feature 1".
        const std::string at = where + " feature " + std::to_string(out.size());
        if (!f.is_object()) throw std::runtime_error(at + " is not an object");
        RendererFeatureData data;
        const json* type = Member(f, "type");
        // The order of the tests matters: the text is fetched only once the value is known to be a
        // string.
        if (type == nullptr || !type->is_string() || type->get<std::string>().empty())
            throw std::runtime_error(at + " has no type");
        data.type = type->get<std::string>();
        const json* name = Member(f, "name");
        // A feature without a name takes its type as its name, so type has to be read first.
        data.name = name == nullptr ? data.type : ReadText(*name, at + " name");
        if (const json* active = Member(f, "active")) data.active = ReadFlag(*active, at + " active");
        if (f.contains("settings")) {
            if (!f["settings"].is_object()) throw std::runtime_error(at + " settings must be an object");
            // Moving avoids copying the whole settings tree and leaves a null in f, so settings
            // must not be read from f afterwards. The materials section is a separate member and
            // is unaffected.
            data.settings = std::move(f["settings"]);
        }
        for (const auto& [setting, material] : Section(f, "materials", at).items()) {
            if (!material.is_string())
                throw std::runtime_error(at + " material " + setting + " must name a material");
            data.materials[setting] =
                context.Require<Material>(material.get<std::string>(), AssetType::Material);
        }
        out.push_back(std::move(data));
    }
    return std::make_shared<RendererData>(context.name, std::move(out));
}

}  // namespace engine
