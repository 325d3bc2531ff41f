// vtool bundle pack: builds asset bundles and the root bundle "data" with their manifest from a JSON
// description (the format is in kHelp below).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/asset_types.h"
#include "engine/atomic_file.h"
#include "engine/bundle_writer.h"
#include "engine/log.h"
#include "resources/file_util.h"
#include "resources/load_manager_utils.h"
#include "tools/command.h"

namespace {

namespace fs = std::filesystem;
using res::LoadManagerUtils;

constexpr const char* kUsage = "bundle pack <description.json> <output-folder>";

constexpr const char* kHelpDescription =
    R"(Builds the asset bundles a description lists, and the root bundle "data" carrying their manifest
(each bundle's direct dependencies). Each bundle is written to <output-folder>/<name>, the root bundle
to <output-folder>/data; every file is replaced whole.

The description is JSON:
  {"bundles": [{"name": "ui/login.orvex3d",
                "assets": [{"name": "Login", "type": "TextAsset", "file": "ui/login.txt"}, ...],
                "scenes": ["Login"],
                "dependencies": ["ui/common.orvex3d"]}, ...]}
  name          the bundle's name: lower case, relative, "/" separators, not "data"; listed once
  assets        in order (the first is asset 0); each "name" once per bundle; "type" one of the
                asset types below (TextAsset when absent); "file" relative to the description's
                folder. An asset may name assets listed before it in the same bundle.
  scenes        the scene names the bundle carries; a scene needs an asset of type Scene whose file
                is the scene's description
  dependencies  names of other described bundles; a bundle may not depend on itself, and the
                dependencies may not form a cycle

Asset types, each with the file it is made from:
)";

// The file each asset type is made from, in the order the help lists them. Every type a bundle can
// store has a row (the tools test checks it against the engine's table of types).
struct TypeFormat {
    engine::AssetType type;
    const char* format;
};
const TypeFormat kTypeFormats[] = {
    {engine::AssetType::TextAsset, "any file, kept byte for byte (scripts, data, a hot-update module)"},
    {engine::AssetType::Scene,
     "a scene description, JSON:\n"
     "{\"objects\": [{\"name\": \"Root\", \"active\": true, \"layer\": 0, \"position\": [0, 0, 0],\n"
     " \"rotation\": [0, 0, 0, 1], \"scale\": [1, 1, 1],\n"
     " \"components\": [\"Type\", {\"type\": \"Type\", \"fields\": {\"speed\": 2}}]},\n"
     " {\"name\": \"Child\", \"parent\": 0}]}\n"
     "Every key but \"name\" may be left out; \"parent\" is the index of an earlier object;\n"
     "a component is its registered type name, or the type with its fields"},
    {engine::AssetType::Texture2D, "a PNG file; its pixels stay readable"},
    {engine::AssetType::Mesh,
     "JSON {\"vertices\": [x, y, z, ...], \"normals\": [...], \"uv\": [u, v, ...],\n"
     " \"subMeshes\": [[i0, i1, i2, ...], ...]} (or \"triangles\": [...] for one sub-mesh)"},
    {engine::AssetType::Shader,
     "JSON {\"renderQueue\": 2000, \"instancing\": true,\n"
     " \"passes\": [{\"name\": \"Main\", \"tags\": {\"LightMode\": \"Forward\"}, \"cull\": \"Back\",\n"
     "  \"zWrite\": true, \"zTest\": \"LessEqual\", \"blend\": \"Opaque\"|\"Alpha\"|\"Additive\",\n"
     "  \"stencil\": {\"ref\": 8, \"readMask\": 255, \"writeMask\": 255, \"comp\": \"Always\",\n"
     "   \"pass\": \"Replace\", \"fail\": \"Keep\", \"zFail\": \"Keep\"}, \"program\": \"GLSL ES text\"}]}\n"
     "The shader's name is the asset's name; at least one pass"},
    {engine::AssetType::Material,
     "JSON {\"shader\": shader name, \"renderQueue\": -1, \"instancing\": false,\n"
     " \"floats\": {\"_X\": 1}, \"vectors\": {\"_V\": [x, y, z, w]},\n"
     " \"colors\": {\"_Color\": [r, g, b, a]},\n"
     " \"matrices\": {\"_M\": [16 floats, column by column]}, \"floatArrays\": {\"_A\": [...]},\n"
     " \"textures\": {\"_MainTex\": texture asset name}}\n"
     "Its shader and textures are assets listed before it (a loaded shader serves too)"},
    {engine::AssetType::RendererData,
     "JSON {\"features\": [{\"type\": \"MaskRender\", \"name\": \"Mask\", \"active\": true,\n"
     " \"settings\": {\"renderPassEvent\": 250},\n"
     " \"materials\": {\"maskMaterial\": material name}}, ...]}\n"
     "\"type\" is a registered render feature; its materials are listed before it"},
    {engine::AssetType::AudioClip, "a WAV, Ogg Vorbis or FLAC file"},
    {engine::AssetType::Manifest,
     "JSON {\"bundle name\": [direct dependencies in order], ...}; the root bundle\n"
     "\"data\" gets its own from the description, as the asset \"AssetBundleManifest\""},
};

// Every type a bundle can store, by name, as the help and the unknown-type message list them.
std::string KnownTypes() {
    std::string names;
    for (const TypeFormat& row : kTypeFormats)
        names += (names.empty() ? "" : ", ") + std::string(AssetTypeName(row.type));
    return names;
}

std::string Help() {
    std::string help = kHelpDescription;
    for (const TypeFormat& row : kTypeFormats) {
        std::string format = row.format;
        for (auto at = format.find('\n'); at != std::string::npos; at = format.find('\n', at + 1))
            format.insert(at + 1, 16, ' ');
        std::string name = engine::AssetTypeName(row.type);
        help += "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') + format + "\n";
    }
    return help + "Exit status: 0 done, 1 failed (the reason names the bundle), 2 bad command line.\n";
}

// The first dependency cycle found, as "a -> b -> a", or "" when there is none.
std::string FindCycle(const std::map<std::string, std::vector<std::string>>& dependsOn) {
    std::map<std::string, int> state;  // 1: on the current path, 2: done
    std::vector<std::string> path;
    std::string cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& name) {
        state[name] = 1;
        path.push_back(name);
        for (const std::string& next : dependsOn.at(name)) {
            if (state[next] == 1) {
                auto from = std::find(path.begin(), path.end(), next);
                for (auto it = from; it != path.end(); ++it) cycle += *it + " -> ";
                cycle += next;
                return true;
            }
            if (state[next] == 0 && visit(next)) return true;
        }
        path.pop_back();
        state[name] = 2;
        return false;
    };
    for (const auto& [name, deps] : dependsOn)
        if (state[name] == 0 && visit(name)) return cycle;
    return "";
}

void WriteOut(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    engine::WriteFileAtomically(path.string(),
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string Text(const nlohmann::json& value, const std::string& what) {
    if (!value.is_string()) throw std::invalid_argument(what + " must be a text");
    return value.get<std::string>();
}

int Pack(const std::vector<std::string>& args) {
    if (args.size() != 2) throw tools::UsageError("bundle pack takes a description and an output folder");
    // The bundle layer reports why a bundle does not open through the engine log.
    engine::Logger::AddCallback([](const std::string& message, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Error) std::fprintf(stderr, "%s\n", message.c_str());
    });
    const fs::path descriptionPath = args[0];
    const fs::path out = args[1];
    const nlohmann::json description = tools::ReadJsonFile(descriptionPath.string());
    if (!description.is_object() || !description.contains("bundles") || !description["bundles"].is_array()) {
        throw std::invalid_argument(descriptionPath.string() + ": the description needs a \"bundles\" array");
    }
    const fs::path base = descriptionPath.parent_path();

    std::set<std::string> names;
    for (const auto& bundle : description["bundles"]) {
        if (!bundle.is_object())
            throw std::invalid_argument(descriptionPath.string() + ": a bundle must be an object");
        for (const char* list : {"assets", "scenes", "dependencies"}) {
            if (bundle.contains(list) && !bundle[list].is_array())
                throw std::invalid_argument(descriptionPath.string() + ": \"" + list + "\" must be an array");
        }
        const std::string name = Text(bundle.value("name", nlohmann::json()), "a bundle's \"name\"");
        if (name != LoadManagerUtils::StandardizePath(name) || !LoadManagerUtils::IsSafeRelativePath(name) ||
            name == LoadManagerUtils::DATA) {
            throw std::invalid_argument("bad bundle name '" + name +
                                        "' (lower case, relative, not \"data\")");
        }
        if (!names.insert(name).second) throw std::invalid_argument("bundle " + name + " is listed twice");
    }
    // Dependencies are checked whole before anything is written.
    std::map<std::string, std::vector<std::string>> dependsOn;
    for (const auto& bundle : description["bundles"]) {
        const std::string name = bundle["name"].get<std::string>();
        auto& deps = dependsOn[name];
        for (const auto& dependency : bundle.value("dependencies", nlohmann::json::array())) {
            const std::string d = Text(dependency, "a dependency");
            if (d == name) throw std::invalid_argument("bundle " + name + " depends on itself");
            if (!names.count(d))
                throw std::invalid_argument(name + " depends on " + d + ", which is not described");
            deps.push_back(d);
        }
    }
    if (const std::string cycle = FindCycle(dependsOn); !cycle.empty())
        throw std::invalid_argument("the dependencies form a cycle: " + cycle);

    std::vector<std::pair<std::string, std::vector<std::string>>> manifest;
    for (const auto& bundle : description["bundles"]) {
        const std::string name = bundle["name"].get<std::string>();
        std::vector<engine::BundleAssetSource> assets;
        std::set<std::string> assetNames;
        for (const auto& asset : bundle.value("assets", nlohmann::json::array())) {
            if (!asset.is_object()) throw std::invalid_argument("an asset of " + name + " must be an object");
            const std::string assetName = Text(asset.value("name", nlohmann::json()), "an asset's \"name\"");
            if (!assetNames.insert(assetName).second)
                throw std::invalid_argument("bundle " + name + " lists the asset " + assetName + " twice");
            const std::string typeName =
                Text(asset.value("type", nlohmann::json("TextAsset")), "an asset's \"type\"");
            const auto type = engine::AssetTypeFromName(typeName);
            if (!type || !engine::AssetTypeInfoOf(*type).load) {
                throw std::invalid_argument("asset " + assetName + " of " + name + " has the unknown type " +
                                            typeName + " (the types: " + KnownTypes() + ")");
            }
            const std::string file = Text(asset.value("file", nlohmann::json()), "an asset's \"file\"");
            auto bytes = res::ReadWholeFile((base / file).string());
            if (!bytes) throw std::invalid_argument("cannot read " + (base / file).string());
            assets.push_back({assetName, *type, std::move(*bytes)});
        }
        std::vector<std::string> scenes;
        for (const auto& scene : bundle.value("scenes", nlohmann::json::array())) {
            scenes.push_back(Text(scene, "a scene name"));
        }
        std::vector<std::string> dependencies = dependsOn.at(name);
        const auto bytes = engine::BuildBundle(assets, scenes);
        // Opened once as the client would, so a bad asset fails here and not in the game.
        if (!engine::AssetBundle::LoadFromMemory(bytes.data(), bytes.size(), name)) {
            throw std::invalid_argument("bundle " + name + " does not open (see the error above)");
        }
        WriteOut(out / name, bytes);
        manifest.emplace_back(name, std::move(dependencies));
    }
    WriteOut(out / LoadManagerUtils::DATA, engine::BuildBundle({engine::ManifestAsset(manifest)}));
    std::printf("%zu bundles and the root bundle written to %s\n", manifest.size(), out.c_str());
    return 0;
}

const tools::RegisterCommand reg("bundle", {kUsage, Help(), [](const std::vector<std::string>& args) -> int {
                                                if (args.empty() || args[0] != "pack")
                                                    throw tools::UsageError("bundle needs pack");
                                                return Pack({args.begin() + 1, args.end()});
                                            }});

}  // namespace
