// vtool bundle pack: builds asset bundles and the root bundle "data" with their manifest from a JSON
// description:
//   {"bundles": [{"name": "ui/login.orvex3d",
//                 "assets": [{"name": "Login", "type": "TextAsset", "file": "ui/login.txt"}, ...],
//                 "scenes": ["Login"],
//                 "dependencies": ["ui/common.orvex3d"]}, ...]}
// An asset's "type" is "TextAsset" (the default), "Scene", "Manifest" or "AudioClip" (a WAV, Ogg Vorbis
// or FLAC file). Files are relative to the description's folder; a scene needs an asset of type "Scene" whose
// file is the scene's description. Each bundle is written to <output>/<name>, the root bundle to
// <output>/data.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/atomic_file.h"
#include "engine/bundle_writer.h"
#include "engine/log.h"
#include "resources/file_util.h"
#include "resources/load_manager_utils.h"
#include "tools/command.h"

namespace {

namespace fs = std::filesystem;
using res::LoadManagerUtils;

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
    if (args.size() != 2)
        throw std::invalid_argument("usage: bundle pack <description.json> <output-folder>");
    // The bundle layer reports why a bundle does not open through the engine log.
    engine::Logger::AddCallback([](const std::string& message, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Error) std::fprintf(stderr, "%s\n", message.c_str());
    });
    const fs::path descriptionPath = args[0];
    const fs::path out = args[1];
    std::ifstream in(descriptionPath, std::ios::binary);
    if (!in) throw std::invalid_argument("cannot read " + descriptionPath.string());
    nlohmann::json description;
    try {
        description = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(descriptionPath.string() + " is not JSON: " + e.what());
    }
    if (!description.is_object() || !description.contains("bundles") || !description["bundles"].is_array()) {
        throw std::invalid_argument("the description needs a \"bundles\" array");
    }
    const fs::path base = descriptionPath.parent_path();

    std::set<std::string> names;
    for (const auto& bundle : description["bundles"]) {
        const std::string name = Text(bundle.value("name", nlohmann::json()), "a bundle's \"name\"");
        if (name != LoadManagerUtils::StandardizePath(name) || !LoadManagerUtils::IsSafeRelativePath(name) ||
            name == LoadManagerUtils::DATA) {
            throw std::invalid_argument("bad bundle name '" + name +
                                        "' (lower case, relative, not \"data\")");
        }
        if (!names.insert(name).second) throw std::invalid_argument("bundle " + name + " is listed twice");
    }

    std::vector<std::pair<std::string, std::vector<std::string>>> manifest;
    for (const auto& bundle : description["bundles"]) {
        const std::string name = bundle["name"].get<std::string>();
        std::vector<engine::BundleAssetSource> assets;
        for (const auto& asset : bundle.value("assets", nlohmann::json::array())) {
            const std::string assetName = Text(asset.value("name", nlohmann::json()), "an asset's \"name\"");
            const std::string typeName =
                Text(asset.value("type", nlohmann::json("TextAsset")), "an asset's \"type\"");
            const auto type = engine::AssetTypeFromName(typeName);
            if (!type || *type == engine::AssetType::Object) {
                throw std::invalid_argument("asset " + assetName + " of " + name + " has the unknown type " +
                                            typeName);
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
        std::vector<std::string> dependencies;
        for (const auto& dependency : bundle.value("dependencies", nlohmann::json::array())) {
            const std::string d = Text(dependency, "a dependency");
            if (!names.count(d))
                throw std::invalid_argument(name + " depends on " + d + ", which is not described");
            dependencies.push_back(d);
        }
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

const tools::RegisterCommand reg("bundle",
                                 {"bundle pack <description.json> <output-folder>",
                                  [](const std::vector<std::string>& args) -> int {
                                      if (args.empty() || args[0] != "pack") {
                                          throw std::invalid_argument(
                                              "usage: bundle pack <description.json> <output-folder>");
                                      }
                                      return Pack({args.begin() + 1, args.end()});
                                  }});

}  // namespace
