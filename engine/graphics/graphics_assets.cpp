// The bundle loaders of the graphics asset types. Every refusal names the asset and the reason.
#include "engine/graphics/graphics_assets.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/renderer_data.h"
#include "engine/graphics/shader.h"

namespace engine {
namespace {

using nlohmann::json;

json ParseObject(const AssetLoadContext& context, const std::vector<std::uint8_t>& bytes, const char* what) {
    json value;
    try {
        value = json::parse(bytes.begin(), bytes.end());
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string(what) + " " + context.name + " is not JSON: " + e.what());
    }
    if (!value.is_object()) throw std::runtime_error(std::string(what) + " " + context.name + " is not an object");
    return value;
}

// A JSON array of numbers, checked before anything is kept.
std::vector<float> Floats(const json& value, const std::string& where) {
    if (!value.is_array()) throw std::runtime_error(where + " must be an array of numbers");
    std::vector<float> out;
    out.reserve(value.size());
    for (const auto& v : value) {
        if (!v.is_number()) throw std::runtime_error(where + " must be an array of numbers");
        out.push_back(v.get<float>());
    }
    return out;
}

std::vector<float> FloatsOfLength(const json& value, std::size_t n, const std::string& where) {
    auto out = Floats(value, where);
    if (out.size() != n) throw std::runtime_error(where + " needs " + std::to_string(n) + " numbers");
    return out;
}

template <class V, std::size_t N>
std::vector<V> Tuples(const json& root, const char* key, const std::string& where) {
    std::vector<V> out;
    if (!root.contains(key)) return out;
    const auto flat = Floats(root.at(key), where + " " + key);
    if (flat.size() % N != 0)
        throw std::runtime_error(where + " " + key + " needs " + std::to_string(N) + " numbers per entry");
    if (flat.size() / N > Mesh::kMaxVertices) throw std::runtime_error(where + " has too many vertices");
    for (std::size_t i = 0; i < flat.size(); i += N) {
        if constexpr (N == 3) {
            out.push_back({flat[i], flat[i + 1], flat[i + 2]});
        } else {
            out.push_back({flat[i], flat[i + 1]});
        }
    }
    return out;
}

std::vector<std::int32_t> Indices(const json& value, const std::string& where) {
    if (!value.is_array()) throw std::runtime_error(where + " must be an array of indices");
    std::vector<std::int32_t> out;
    out.reserve(value.size());
    for (const auto& v : value) {
        if (!v.is_number_integer()) throw std::runtime_error(where + " must be an array of indices");
        const auto i = v.get<std::int64_t>();
        if (i < 0 || i > INT32_MAX) throw std::runtime_error(where + " has the index " + std::to_string(i) + ", out of range");
        out.push_back(static_cast<std::int32_t>(i));
    }
    return out;
}

}  // namespace

std::shared_ptr<Asset> LoadTexture2DAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    try {
        auto texture = DecodePng(bytes.data(), bytes.size(), context.name, context.budget);
        context.budget -= static_cast<std::int64_t>(texture->GetRawTextureData().size());
        return texture;
    } catch (const std::exception& e) {
        throw std::runtime_error("texture " + context.name + ": " + e.what());
    }
}

std::shared_ptr<Asset> LoadMeshAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    const json root = ParseObject(context, bytes, "mesh");
    const std::string where = "mesh " + context.name;
    MeshData data;
    data.vertices = Tuples<Vector3, 3>(root, "vertices", where);
    data.normals = Tuples<Vector3, 3>(root, "normals", where);
    data.uv = Tuples<Vector2, 2>(root, "uv", where);
    if (root.contains("subMeshes")) {
        const auto& subs = root.at("subMeshes");
        if (!subs.is_array() || subs.empty()) throw std::runtime_error(where + " subMeshes must be a non-empty array");
        if (subs.size() > static_cast<std::size_t>(Mesh::kMaxSubMeshes)) throw std::runtime_error(where + " has too many sub-meshes");
        for (const auto& s : subs) data.subMeshes.push_back(Indices(s, where + " subMeshes"));
    } else {
        data.subMeshes.push_back(Indices(root.value("triangles", json::array()), where + " triangles"));
    }
    std::shared_ptr<Mesh> mesh;
    try {
        mesh = std::make_shared<Mesh>(context.name, std::move(data));
    } catch (const std::invalid_argument& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    mesh->UploadMeshData(false);
    return mesh;
}

std::shared_ptr<Asset> LoadShaderAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    try {
        return ParseShader(context.name, bytes);
    } catch (const json::exception& e) {
        throw std::runtime_error("shader " + context.name + ": " + e.what());
    }
}

std::shared_ptr<Asset> LoadMaterialAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    const json root = ParseObject(context, bytes, "material");
    const std::string where = "material " + context.name;
    if (!root.contains("shader") || !root.at("shader").is_string())
        throw std::runtime_error(where + " names no shader");
    const std::string shaderName = root.at("shader").get<std::string>();
    std::shared_ptr<Shader> shader = std::static_pointer_cast<Shader>(context.Find(shaderName, AssetType::Shader));
    if (!shader) shader = Shader::Find(shaderName);
    if (!shader) throw std::runtime_error(where + " uses the shader '" + shaderName + "', which is not loaded");
    auto material = std::make_shared<Material>(shader, context.name);
    try {
        const int queue = root.value("renderQueue", -1);
        if (queue < -1 || queue > RenderQueue::kMax) throw std::runtime_error(where + " has a render queue out of range");
        material->SetRenderQueue(queue);
        material->SetEnableInstancing(root.value("instancing", false));
        auto section = [&](const char* key) {
            const json s = root.value(key, json::object());
            if (!s.is_object()) throw std::runtime_error(where + " " + key + " must be an object");
            return s;
        };
        const json floatsSection = section("floats");
        for (const auto& [name, v] : floatsSection.items()) {
            if (!v.is_number()) throw std::runtime_error(where + " float " + name + " is not a number");
            material->SetFloat(name, v.get<float>());
        }
        const json vectorsSection = section("vectors");
        for (const auto& [name, v] : vectorsSection.items()) {
            const auto f = FloatsOfLength(v, 4, where + " vector " + name);
            material->SetVector(name, Vector4(f[0], f[1], f[2], f[3]));
        }
        const json colorsSection = section("colors");
        for (const auto& [name, v] : colorsSection.items()) {
            const auto f = FloatsOfLength(v, 4, where + " colour " + name);
            material->SetColor(name, Color(f[0], f[1], f[2], f[3]));
        }
        const json matricesSection = section("matrices");
        for (const auto& [name, v] : matricesSection.items()) {
            const auto f = FloatsOfLength(v, 16, where + " matrix " + name);
            Matrix4x4 m;
            for (int c = 0; c < 4; ++c)
                m.SetColumn(c, Vector4(f[c * 4], f[c * 4 + 1], f[c * 4 + 2], f[c * 4 + 3]));
            material->SetMatrix(name, m);
        }
        const json floatArraysSection = section("floatArrays");
        for (const auto& [name, v] : floatArraysSection.items()) {
            auto f = Floats(v, where + " float array " + name);
            if (f.size() > 1023) throw std::runtime_error(where + " float array " + name + " is longer than 1023");
            material->SetFloatArray(name, std::move(f));
        }
        const json texturesSection = section("textures");
        for (const auto& [name, v] : texturesSection.items()) {
            if (!v.is_string()) throw std::runtime_error(where + " texture " + name + " must name a texture");
            auto texture = context.Require<Texture2D>(v.get<std::string>(), AssetType::Texture2D);
            material->SetTexture(name, texture);
        }
    } catch (const json::exception& e) {
        throw std::runtime_error(where + ": " + e.what());
    }
    return material;
}

std::shared_ptr<Asset> LoadRendererDataAsset(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    const json root = ParseObject(context, bytes, "renderer data");
    const std::string where = "renderer data " + context.name;
    const json features = root.value("features", json::array());
    if (!features.is_array()) throw std::runtime_error(where + " features must be an array");
    if (features.size() > RendererData::kMaxFeatures) throw std::runtime_error(where + " has too many features");
    std::vector<RendererFeatureData> out;
    for (const auto& f : features) {
        const std::string at = where + " feature " + std::to_string(out.size());
        if (!f.is_object()) throw std::runtime_error(at + " is not an object");
        RendererFeatureData data;
        if (!f.contains("type") || !f.at("type").is_string() || f.at("type").get<std::string>().empty())
            throw std::runtime_error(at + " has no type");
        data.type = f.at("type").get<std::string>();
        data.name = f.value("name", data.type);
        data.active = f.value("active", true);
        data.settings = f.value("settings", json::object());
        if (!data.settings.is_object()) throw std::runtime_error(at + " settings must be an object");
        const json materials = f.value("materials", json::object());
        if (!materials.is_object()) throw std::runtime_error(at + " materials must be an object");
        for (const auto& [setting, name] : materials.items()) {
            if (!name.is_string()) throw std::runtime_error(at + " material " + setting + " must name a material");
            data.materials[setting] = context.Require<Material>(name.get<std::string>(), AssetType::Material);
        }
        out.push_back(std::move(data));
    }
    return std::make_shared<RendererData>(context.name, std::move(out));
}

}  // namespace engine
