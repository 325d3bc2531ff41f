/*
 * Turns the bytes of a bundle entry into an asset by way of one static table that pairs each type
 * with its name and loader. LoadAssetOfType picks the row and hands the bytes to its loader, which
 * throws to refuse them. Loaders share the context: they look up assets already read through Find
 * and draw on one byte budget, so entries must be loaded in bundle order.
 */
#include "engine/asset_types.h"

#include <stdexcept>

#include "engine/audio.h"
#include "engine/graphics/graphics_assets.h"
#include "engine/json_reader.h"
#include "engine/scene_description.h"

namespace engine {
namespace {

std::shared_ptr<Asset> LoadText(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    return std::make_shared<TextAsset>(context.name, std::move(bytes));
}

std::shared_ptr<Asset> LoadAudioClip(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    auto clip = AudioClip::Decode(context.name, bytes, context.budget);
    // The budget is a reference, so this charge reaches the caller even through a const context.
    // 96000 decoded samples cost 384000 bytes, however small the compressed entry was.
    context.budget -= static_cast<std::int64_t>(clip->data().size() * sizeof(float));
    return clip;
}

std::shared_ptr<Asset> LoadManifest(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    const std::string where = "manifest " + context.name;
    const auto json = JsonReader(where).Read(bytes);
    if (!json.is_object()) throw std::runtime_error(where + " is not an object");
    std::vector<std::pair<std::string, std::vector<std::string>>> bundles;
    for (const auto& [bundle, deps] : json.items()) {
        const std::string at = where + " dependencies of " + bundle;
        if (!deps.is_array()) throw std::runtime_error(at + " must be an array");
        std::vector<std::string> names;
        for (const auto& d : deps) names.push_back(ReadText(d, at));
        bundles.emplace_back(bundle, std::move(names));
    }
    return std::make_shared<AssetBundleManifest>(context.name, std::move(bundles));
}

std::shared_ptr<Asset> LoadScene(const AssetLoadContext& context, std::vector<std::uint8_t> bytes) {
    // The view borrows the bytes without a copy and carries their length, since the entry need not
    // end in a zero.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return std::make_shared<SceneAsset>(context.name, ParseSceneDescription(context.name, text));
}

// One row per type, in enum order.
const std::vector<AssetTypeInfo>& Table() {
    static const std::vector<AssetTypeInfo> table = {
        {AssetType::Object, "Object", nullptr},
        {AssetType::TextAsset, "TextAsset", &LoadText},
        {AssetType::Manifest, "Manifest", &LoadManifest},
        {AssetType::Scene, "Scene", &LoadScene},
        {AssetType::Texture2D, "Texture2D", &LoadTexture2DAsset},
        {AssetType::RenderTexture, "RenderTexture", nullptr},
        {AssetType::Mesh, "Mesh", &LoadMeshAsset},
        {AssetType::Shader, "Shader", &LoadShaderAsset},
        {AssetType::Material, "Material", &LoadMaterialAsset},
        {AssetType::RendererData, "RendererData", &LoadRendererDataAsset},
        {AssetType::AudioClip, "AudioClip", &LoadAudioClip},
    };
    return table;
}

}  // namespace

std::shared_ptr<Asset> AssetLoadContext::Find(std::string_view assetName, AssetType type) const {
    // Searching backwards lets the nearest duplicate win: with textures "Wood" at positions 2 and
    // 5, a material at 7 gets the one at 5, a material at 4 the one at 2. Case matters here,
    // unlike in AssetBundle::LoadAsset.
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        if ((*it)->Is(type) && (*it)->name() == assetName) return *it;
    }
    return nullptr;
}

const std::vector<AssetTypeInfo>& AllAssetTypes() {
    return Table();
}

const AssetTypeInfo& AssetTypeInfoOf(AssetType type) {
    for (const auto& row : Table()) {
        if (row.type == type) return row;
    }
    // A value without a row falls back to Object, which must stay first: its null loader makes
    // LoadAssetOfType throw.
    return Table().front();
}

std::optional<AssetType> AssetTypeFromName(std::string_view name) {
    for (const auto& row : Table()) {
        // The match is exact, so "scene" gives nullopt. "Object" and "RenderTexture" do resolve
        // here and are refused only when loaded.
        if (name == row.name) return row.type;
    }
    return std::nullopt;
}

const char* AssetTypeName(AssetType type) {
    return AssetTypeInfoOf(type).name;
}

std::shared_ptr<Asset> LoadAssetOfType(AssetType type, const AssetLoadContext& context,
                                       std::vector<std::uint8_t> bytes) {
    const AssetTypeInfo& row = AssetTypeInfoOf(type);
    if (row.load == nullptr) throw std::runtime_error("asset " + context.name + " is of a type no bundle stores");
    return row.load(context, std::move(bytes));
}

}  // namespace engine
