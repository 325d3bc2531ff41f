/*
 * Turns loose files into the two kinds of archive the tools write: asset bundles from a JSON
 * description, and containers from a folder or a list of files. PackBundles works in stages,
 * names, dependencies, building and opening, scenes, and writes only when all have passed, with
 * the root bundle and its manifest last. PackContainer collects files with FilesBelow and hands
 * them to PackFiles, which sorts, checks and writes them. Both paths return the bytes they packed,
 * so that a caller can take digests without reading anything again. Problems are reported by
 * exceptions, while warnings go to stderr.
 */
#include "tools/packing.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "core/trusted_digests.h"
#include "engine/asset_types.h"
#include "engine/atomic_file.h"
#include "engine/component_types.h"
#include "engine/log.h"
#include "engine/scene_references.h"
#include "frame/component_registry.h"
#include "resources/file_util.h"
#include "resources/load_manager_utils.h"
#include "tools/command.h"

namespace tools {
namespace {

namespace fs = std::filesystem;
using res::LoadManagerUtils;

// The bundle layer reports why a bundle does not open through the engine log.
void ReportEngineErrors() {
    // The static's initialiser runs once per process, so repeated calls of PackBundles do not add
    // the callback again and print each error several times.
    static const bool installed = [] {
        engine::Logger::AddCallback([](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) std::fprintf(stderr, "%s\n", message.c_str());
        });
        return true;
    }();
    (void)installed;
}

// Every type a bundle can store, by name.
std::string KnownTypes() {
    std::string names;
    for (const AssetFormat& row : AssetFormats())
        names += (names.empty() ? "" : ", ") + std::string(engine::AssetTypeName(row.type));
    return names;
}

// The first dependency cycle found, as "a -> b -> a", or "" when there is none.
std::string FindCycle(const std::map<std::string, std::vector<std::string>>& dependsOn) {
    // A name not seen before gets 0 from operator[], which serves as the third state, not visited
    // yet.
    std::map<std::string, int> state;  // 1: on the current path, 2: done
    std::vector<std::string> path;
    std::string cycle;
    // Depth-first search; true means that cycle has been filled in and the search stops.
    // dependsOn.at throws for a name without an entry, so each dependency must itself be a key,
    // which PackBundles checks beforehand.
    std::function<bool(const std::string&)> visit = [&](const std::string& name) {
        state[name] = 1;
        path.push_back(name);
        for (const std::string& next : dependsOn.at(name)) {
            // Meeting a bundle on the current path closes a cycle, and the part of the path before
            // it is left out: with a -> b, b -> c and c -> b, the path is a, b, c and the text is
            // "b -> c -> b".
            if (state[next] == 1) {
                auto from = std::find(path.begin(), path.end(), next);
                for (auto it = from; it != path.end(); ++it) cycle += *it + " -> ";
                cycle += next;
                return true;
            }
            if (state[next] == 0 && visit(next)) return true;
        }
        path.pop_back();
        // Done bundles are not walked again, so two bundles sharing a dependency are no cycle, and
        // each bundle is visited once.
        state[name] = 2;
        return false;
    };
    // Starts from each bundle not reached yet, since the graph may fall into separate parts.
    for (const auto& [name, deps] : dependsOn)
        if (state[name] == 0 && visit(name)) return cycle;
    return "";
}

void WriteOut(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // A bundle name may contain folders, so the parent has to be made first.
    fs::create_directories(path.parent_path());
    engine::WriteFileAtomically(path.string(),
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A missing key reaches this as a JSON null, because callers pass null as the default; one test
// thus covers both a missing and a wrongly typed value.
std::string Text(const nlohmann::json& value, const std::string& what) {
    if (!value.is_string()) throw std::invalid_argument(what + " must be a text");
    return value.get<std::string>();
}

// Compares the texts of the paths only, so both should be canonical. For the root "/r", "/r/a"
// gives "a" and "/r" gives ".", both inside; "/x" gives "../x" and is outside. An empty result
// means that no relative path exists, and counts as outside.
bool Inside(const fs::path& target, const fs::path& root) {
    const auto rel = target.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// A bundle built from the description and opened, not yet written.
struct Built {
    // The field order matters: PackBundles fills this struct by position.
    PackedBundle packed;
    std::vector<std::uint8_t> bytes;
    std::shared_ptr<engine::AssetBundle> bundle;
    std::vector<std::string> dependencies;
    std::vector<std::string> scenes;
};

// A scene's bundles as the client will find them: its own, and its described dependencies.
class BuiltBundles : public engine::SceneBundles {
  public:
    // Keeps references only, so the bundles passed in must outlive the object. CheckScene uses it
    // as a temporary for a single call.
    BuiltBundles(const Built& own, const std::vector<Built>& all) : own_(own), all_(all) {}
    std::string name() const override { return own_.packed.name; }
    std::shared_ptr<engine::AssetBundle> own() const override { return own_.bundle; }
    std::shared_ptr<engine::AssetBundle> Dependency(std::string_view bundle,
                                                    std::string& reason) const override {
        // Searches the bundle's own list and not that of its dependencies, so a scene that uses a
        // bundle two steps away must have it listed directly. SameBundle matches the name the
        // scene uses; the entry found is then looked up by its exact name.
        for (const std::string& d : own_.dependencies) {
            if (!LoadManagerUtils::SameBundle(d, bundle)) continue;
            for (const Built& b : all_)
                if (b.packed.name == d) return b.bundle;
        }
        reason = std::string(bundle) + " is not a dependency of " + own_.packed.name;
        return nullptr;
    }

  private:
    const Built& own_;
    const std::vector<Built>& all_;
};

// Refuses the pack as the client would refuse to load the scene; warns of a component type that no
// registration here knows (the client drops it, and code loaded at run time may register it).
void CheckScene(const Built& b, const std::string& scene, const std::vector<Built>& all) {
    // The cast gives null both when the bundle has no such asset and when the asset is of another
    // kind, so a name under "scenes" must belong to a Scene asset of the same bundle.
    const auto asset =
        std::dynamic_pointer_cast<engine::SceneAsset>(b.bundle->LoadAsset(scene, engine::AssetType::Scene));
    if (!asset) throw std::invalid_argument("bundle " + b.packed.name + " has no scene asset " + scene);
    try {
        const engine::ScenePlan plan = engine::CheckScene(asset->definition(), BuiltBundles(b, all));
        for (const std::string& warning : plan.warnings)
            std::fprintf(stderr, "warning: %s\n", warning.c_str());
    } catch (const engine::SceneRefused& e) {
        // Turned into the exception type PackBundles uses for a bad description, so its callers
        // need not know the engine's own.
        throw std::invalid_argument(e.what());
    }
    for (const engine::SceneObject& object : asset->definition().objects)
        for (const engine::SceneComponent& component : object.components)
            if (!engine::ComponentTypes::Contains(component.type))
                std::fprintf(stderr, "warning: bundle %s, scene %s: '%s' has the unknown component type %s\n",
                             b.packed.name.c_str(), scene.c_str(), object.name.c_str(),
                             component.type.c_str());
}

}  // namespace

// Built on first use and kept until the program ends, so the returned reference stays valid. A row
// here only describes a type, for messages and for people: PackBundles accepts a type when
// engine::AssetTypeInfoOf has a loader for it, so a new type needs both.
const std::vector<AssetFormat>& AssetFormats() {
    static const std::vector<AssetFormat> formats = {
        {engine::AssetType::TextAsset, "any file, kept byte for byte (scripts, data, a hot-update module)"},
        {engine::AssetType::Scene, "a scene description, JSON (below)"},
        {engine::AssetType::Texture2D, "a PNG file; its pixels stay readable"},
        {engine::AssetType::Mesh,
         "JSON {\"vertices\": [x, y, z, ...], \"normals\": [...], \"uv\": [u, v, ...],\n"
         " \"subMeshes\": [[i0, i1, i2, ...], ...]} (or \"triangles\": [...] for one sub-mesh)"},
        {engine::AssetType::Shader,
         "JSON {\"renderQueue\": 2000, \"instancing\": true,\n"
         " \"passes\": [{\"name\": \"Main\", \"tags\": {\"LightMode\": \"Forward\"}, \"cull\": \"Back\",\n"
         "  \"zWrite\": true, \"zTest\": \"LessEqual\", \"blend\": \"Opaque\"|\"Alpha\"|\"Additive\",\n"
         "  \"stencil\": {\"ref\": 8, \"readMask\": 255, \"writeMask\": 255, \"comp\": \"Always\",\n"
         "   \"pass\": \"Replace\", \"fail\": \"Keep\", \"zFail\": \"Keep\"}, \"program\": \"GLSL ES "
         "text\"}]}\n"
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
    return formats;
}

// Builds everything in memory first and writes at the end. Returns the bundles in the order of the
// description, each with its assets' bytes in listed order; game pack relies on that to find a
// module as the first asset.
std::vector<PackedBundle> PackBundles(const fs::path& descriptionPath, const fs::path& out,
                                      const AssetFileResolver& resolve) {
    ReportEngineErrors();
    const nlohmann::json description = ReadJsonFile(descriptionPath.string());
    if (!description.is_object() || !description.contains("bundles") || !description["bundles"].is_array()) {
        throw std::invalid_argument(descriptionPath.string() + ": the description needs a \"bundles\" array");
    }
    const fs::path base = descriptionPath.parent_path();

    // All names are gathered in a pass of their own, so that a bundle may depend on one described
    // further down.
    std::set<std::string> names;
    for (const auto& bundle : description["bundles"]) {
        if (!bundle.is_object())
            throw std::invalid_argument(descriptionPath.string() + ": a bundle must be an object");
        for (const char* list : {"assets", "scenes", "dependencies"}) {
            if (bundle.contains(list) && !bundle[list].is_array())
                throw std::invalid_argument(descriptionPath.string() + ": \"" + list + "\" must be an array");
        }
        const std::string name = Text(bundle.value("name", nlohmann::json()), "a bundle's \"name\"");
        // The name becomes the file's path below the output folder, so it must already be in
        // standard form and relative. DATA is taken by the root bundle written at the end, which
        // would otherwise overwrite a bundle of that name.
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
        // Creates an entry even for a bundle without dependencies; FindCycle and the at() further
        // down need one for each bundle.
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

    std::vector<Built> built;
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
            // A type can be known by name and still have no loader; both cases are refused with
            // the same message.
            if (!type || !engine::AssetTypeInfoOf(*type).load) {
                throw std::invalid_argument("asset " + assetName + " of " + name + " has the unknown type " +
                                            typeName + " (the types: " + KnownTypes() + ")");
            }
            const std::string file = Text(asset.value("file", nlohmann::json()), "an asset's \"file\"");
            // Without a resolver, files are taken relative to the description's folder. An
            // absolute path replaces base, as the filesystem library's "/" does.
            const fs::path source = resolve ? resolve(file) : base / file;
            auto bytes = res::ReadWholeFile(source.string());
            if (!bytes) throw std::invalid_argument("cannot read " + source.string());
            assets.push_back({assetName, *type, std::move(*bytes)});
        }
        std::vector<std::string> scenes;
        for (const auto& scene : bundle.value("scenes", nlohmann::json::array())) {
            scenes.push_back(Text(scene, "a scene name"));
        }
        // scenes is copied and not moved because BuildBundle needs it on the next line; assets has
        // been moved, so the build reads b.packed.assets.
        Built b{{name, std::move(assets)}, {}, nullptr, dependsOn.at(name), scenes};
        b.bytes = engine::BuildBundle(b.packed.assets, scenes);
        // Opened as the client would, so a bad asset fails here and not in the game.
        b.bundle = engine::AssetBundle::LoadFromMemory(b.bytes.data(), b.bytes.size(), name);
        if (!b.bundle) throw std::invalid_argument("bundle " + name + " does not open (see the error above)");
        // Moving the Built keeps the buffer of bytes where it is, so the address given to
        // LoadFromMemory does not change here.
        built.push_back(std::move(b));
    }
    // Every scene is checked as the client loads it, once every bundle it may name is open; nothing is
    // written before all pass.
    frame::RegisterSceneComponentTypes();
    for (const Built& b : built)
        for (const std::string& scene : b.scenes) CheckScene(b, scene, built);
    std::vector<std::pair<std::string, std::vector<std::string>>> manifest;
    std::vector<PackedBundle> packed;
    for (Built& b : built) {
        WriteOut(out / b.packed.name, b.bytes);
        // Must stay before the move below, which empties b.packed and its name with it.
        manifest.emplace_back(b.packed.name, b.dependencies);
        packed.push_back(std::move(b.packed));
    }
    // Written after the bundles, so the new manifest does not name a bundle that is not on disk
    // yet. With an empty "bundles" array, this is the only file written.
    WriteOut(out / LoadManagerUtils::DATA, engine::BuildBundle({engine::ManifestAsset(manifest)}));
    return packed;
}

// The files to pack, each with its stored path. Links follow the rules of the help text above.
std::vector<StoredFile> FilesBelow(const fs::path& folder, bool followLinks) {
    if (!fs::is_directory(folder)) throw std::invalid_argument("not a folder: " + folder.string());
    // Link targets are canonical, so the folder they are compared with has to be as well;
    // otherwise a folder that is itself reached through a link would make links within it seem to
    // point outside.
    const fs::path root = fs::canonical(folder);
    std::vector<StoredFile> files;
    auto options =
        followLinks ? fs::directory_options::follow_directory_symlink : fs::directory_options::none;
    // The walk gives no fixed order; PackFiles sorts the list before using it.
    for (auto it = fs::recursive_directory_iterator(folder, options);
         it != fs::recursive_directory_iterator(); ++it) {
        // Lexically: fs::relative would resolve a link and name its target instead.
        const fs::path relative = it->path().lexically_relative(folder);
        if (it->is_symlink()) {
            if (!followLinks)
                throw std::runtime_error("symbolic link " + relative.generic_string() +
                                         " refused (--follow-links stores what it points to)");
            std::error_code ec;
            // canonical follows the link to its end and fails when the target does not exist,
            // which is how a dangling link is told from a working one.
            const fs::path target = fs::canonical(it->path(), ec);
            if (ec) throw std::runtime_error("symbolic link " + relative.generic_string() + " leads nowhere");
            if (!Inside(target, root))
                throw std::runtime_error("symbolic link " + relative.generic_string() +
                                         " points outside the folder, to " + target.string());
            // A link to a folder that holds it would be walked for ever.
            if (fs::is_directory(target) && Inside(fs::canonical(it->path().parent_path()), target)) {
                throw std::runtime_error("symbolic link " + relative.generic_string() +
                                         " points to a folder that holds it");
            }
        }
        // Folders are skipped as entries, but the walk still enters them. The test looks through
        // links, so a followed link to a file is stored with the target's contents under the
        // link's own name.
        if (!it->is_regular_file()) continue;
        const std::string key = LoadManagerUtils::StandardizePath(relative.generic_string());
        if (!LoadManagerUtils::IsSafeRelativePath(key))
            throw std::runtime_error("the file " + relative.generic_string() +
                                     " would be stored as the unsafe path " + key);
        files.emplace_back(key, it->path());
    }
    return files;
}

// Takes the list by value because it sorts it. The returned items hold the stored paths and the
// bytes as written, in sorted order.
std::vector<res::ContainerItem> PackFiles(std::vector<StoredFile> files, const fs::path& container,
                                          const ContainerOptions& options) {
    // Sorting by stored path makes the container independent of the order in which the disk lists
    // files, and puts equal paths side by side, so comparing neighbours finds each duplicate.
    std::sort(files.begin(), files.end());
    for (std::size_t i = 1; i < files.size(); ++i) {
        if (files[i].first == files[i - 1].first)
            throw std::invalid_argument("two files are both stored as " + files[i].first);
    }
    std::vector<res::ContainerItem> items;
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto bytes = res::ReadWholeFile(files[i].second.string());
        if (!bytes) throw std::runtime_error("cannot read " + files[i].second.string());
        // The largest size accepted is 2147483647 bytes; a file with one byte more is refused.
        if (bytes->size() > 0x7fffffffu)
            throw std::runtime_error("file too large: " + files[i].second.string());
        // Free slots go between files, not before the first or after the last: three files with
        // freeSlot 16 make five items, file, 16 free bytes, file, 16 free bytes, file. Zero or
        // less adds none.
        if (i > 0 && options.freeSlot > 0)
            items.push_back({"", res::ByteArray(static_cast<std::size_t>(options.freeSlot)), 0, true});
        items.push_back({files[i].first, std::move(*bytes), options.padding, false});
    }
    res::WriteContainer(container.string(), items);
    // Dropped only after writing, so the container has the slots while callers see just files;
    // game pack would otherwise list a digest for each slot under an empty path.
    std::erase_if(items, [](const res::ContainerItem& item) { return item.free; });
    return items;
}

std::vector<res::ContainerItem> PackContainer(const fs::path& folder, const fs::path& container,
                                              const ContainerOptions& options) {
    return PackFiles(FilesBelow(folder, options.followLinks), container, options);
}

std::string ReadWholeText(const fs::path& p) {
    std::error_code ec;
    // Checked first so that a folder gets a clear message. With the error code, a failed lookup
    // gives false and takes the same way out instead of throwing a filesystem error.
    if (!fs::is_regular_file(p, ec)) throw std::runtime_error("cannot read " + p.string() + ": not a file");
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    if (in) ss << in.rdbuf();
    // Tests in and not ss: copying an empty file puts no characters into ss and sets its fail bit,
    // yet the right result is an empty text.
    if (!in || in.bad()) throw std::runtime_error("cannot read " + p.string());
    return ss.str();
}

void WriteAtomically(const fs::path& p, const std::string& bytes, unsigned mode) {
    try {
        engine::WriteFileAtomically(p.string(), bytes, mode);
    } catch (const std::runtime_error& e) {
        // Adds the path to the message, so that the user learns which file failed; the exception
        // type stays runtime_error.
        throw std::runtime_error("cannot write " + p.string() + ": " + e.what());
    }
}

std::string ReadPrivateKeyFile(const fs::path& p) {
    std::string pem = ReadWholeText(p);
    try {
        // Called only to see whether it throws, and the derived key is dropped. A wrong file is
        // thus refused on reading, with its name, and not later when something is signed.
        core::TrustedDigests::PublicKeyOf(pem);
    } catch (const std::exception&) {
        throw std::runtime_error(p.string() +
                                 ": not an Ed25519 private key (expected the PEM file of digests keygen)");
    }
    return pem;
}

}  // namespace tools
