// vtool bundle pack: builds asset bundles and the root bundle "data" with their manifest from a JSON
// description (the format is in the help below).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/asset_types.h"
#include "engine/component_types.h"
#include "frame/component_registry.h"
#include "tools/command.h"
#include "tools/packing.h"

namespace {

constexpr const char* kUsage = "bundle pack <description.json> <output-folder>";

// Ends with the heading of the asset type table, because Help appends the rows directly after it.
// A closing parenthesis followed by a double quote would end this raw literal, so the text must
// not contain that pair.
constexpr const char* kHelpDescription =
    R"(Builds the asset bundles a description lists, and the root bundle "data" carrying their manifest
(each bundle's direct dependencies). Every bundle is opened as the client would open it, and every scene
checked as the client would load it, before anything is written; then each bundle is written to
<output-folder>/<name>, the root bundle to <output-folder>/data; every file is replaced whole.

The description is JSON:
  {"bundles": [{"name": "ui/login.orvex3d",
                "assets": [{"name": "Login", "type": "TextAsset", "file": "ui/login.txt"}, ...],
                "scenes": ["Login"],
                "dependencies": ["ui/common.orvex3d"]}, ...]}
  name          the bundle's name: lower case, relative, "/" separators, not "data"; listed once. The
                scene that the resource manager's LoadScene("<path>", ...) loads lies in the bundle
                "<path>.orvex.orvex3d" and is named after the path's last component
  assets        in order (the first is asset 0); each "name" once per bundle; "type" one of the
                asset types below (TextAsset when absent); "file" relative to the description's
                folder. An asset may name assets listed before it in the same bundle.
  scenes        the scene names the bundle carries; a scene needs an asset of type Scene whose file
                is the scene's description (below)
  dependencies  names of other described bundles; a bundle may not depend on itself, and the
                dependencies may not form a cycle

Asset types, each with the file it is made from:
)";

// Starts with a line break on purpose: the last asset row already ends its own line, so this one
// leaves a blank line between the table and the scene format.
constexpr const char* kSceneFormat = R"(
A scene description lists its objects; every key but "name" may be left out:
  {"objects": [
    {"name": "Main Camera", "position": [0, 10, -14], "rotation": [0.305, 0, 0, 0.952],
     "components": [{"type": "Camera", "fields": {"clearFlags": 2, "farClipPlane": 100,
                                                  "renderer": {"asset": "DemoRenderer"}}}]},
    {"name": "Lamp", "layer": 8, "scale": [3, 1, 3], "active": true,
     "components": [{"type": "MeshRenderer",
                     "fields": {"mesh": {"asset": "LampMesh"},
                                "materials": {"assets": ["render/shaders:Lamp"]}}}]},
    {"name": "Bulb", "parent": 1,
     "components": ["VolumeFogSetParameters",
                    {"type": "HideOutsideView", "fields": {"worldCamera": {"object": "Main Camera"},
                                                           "marginRate": [0.1, 0.2]}}]}]}
  "parent" is the index of an earlier object; the pose ("position", "rotation" as a quaternion x, y, z,
  w, "scale") is relative to it; "layer" runs from 0 to 31. A component is its registered type name, or
  {"type": ..., "fields": {...}}. A field is one of:
    true or false                      a flag
    2.5                                a number (fields that take whole numbers say their range)
    "text"                             a text
    [1, 2, 3]                          a list of numbers: a vector, a colour (r, g, b, a), a rectangle
                                       (x, y, width, height); a 4x4 matrix is 16 numbers column by column
    ["a", "b"]                         a list of texts
    {"asset": "CubeMesh"}              an asset of the scene's own bundle
    {"asset": "render/shaders:Lamp"}   an asset of a dependency of the scene's bundle: the bundle's name
                                       (".orvex3d" optional), a colon, the asset's name
    {"assets": ["Red", "b:Blue"]}      a list of assets
    {"object": "Root/Child"}           an object of the same scene by its path from a root, names joined
                                       by "/"; a field that takes a component (a Camera, a Transform, a
                                       MeshRenderer) gets that component of the object
    {"objects": ["Root/A", "Root/B"]}  a list of objects
  Each component type declares the fields it reads, their kinds, ranges and longest lists (GpuSkinning's
  bones and bindPoses at most 100). A declared field of the wrong kind or out of range, a missing asset
  or one of another type, a bundle that is not a dependency, a path that names no object or two, or an
  object without the component the field takes fails the pack, naming the bundle, the scene, the
  object's path, the field and the name at fault. A component type vtool does not know is only warned
  about (the client drops it).
)";

// Puts the help together in reading order: fixed description, asset type rows, scene format,
// component types with their fields, exit status. The two tables come from the same registries
// that describe the types, so a newly registered type shows up without an edit here.
std::string Help() {
    std::string help = kHelpDescription;
    for (const tools::AssetFormat& row : tools::AssetFormats()) {
        std::string format = row.format;
        // Indents the continuation lines of a format by 16 columns, the 2 leading spaces plus the
        // 14-column name field, so that they line up under its first line. The search goes on just
        // after the line break it found, so each break is indented once.
        for (auto at = format.find('\n'); at != std::string::npos; at = format.find('\n', at + 1))
            format.insert(at + 1, 16, ' ');
        std::string name = engine::AssetTypeName(row.type);
        // Pads the name to 14 columns: a name of 9 letters gets 5 spaces. The size is compared
        // before subtracting because the difference is unsigned and would wrap for a longer name;
        // such a name gets a single space.
        help += "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') + format + "\n";
    }
    help += kSceneFormat;
    help +=
        "\nScene component types, with the fields each declares (a type listed without fields reads none):\n";
    // Has to run before All() is read below, so that the types it registers are in the listing.
    frame::RegisterSceneComponentTypes();
    for (const engine::ComponentTypes::Type* type : engine::ComponentTypes::All()) {
        help += "  " + type->name + "\n";
        for (const engine::FieldDeclaration& f : type->fields) {
            // The same padding with a field of 20 columns: a name of 10 letters gets 10 spaces,
            // one of 20 or more gets one. Describe supplies the rest of the row.
            help += "    " + f.name + std::string(f.name.size() < 20 ? 20 - f.name.size() : 1, ' ') +
                    f.Describe() + "\n";
        }
    }
    return help + "Exit status: 0 done, 1 failed (the reason names the bundle), 2 bad command line.\n";
}

// Expects the arguments after the word pack: args[0] is the description, args[1] the output
// folder. A wrong number is a usage error, which ends vtool with status 2.
int Pack(const std::vector<std::string>& args) {
    if (args.size() != 2) throw tools::UsageError("bundle pack takes a description and an output folder");
    // Failures arrive as exceptions and pass through to vtool, which turns them into status 1, so
    // the line below is printed after a successful pack alone.
    const auto packed = tools::PackBundles(args[0], args[1]);
    std::printf("%zu bundles and the root bundle written to %s\n", packed.size(), args[1].c_str());
    return 0;
}

// Constructing this object during static initialisation enters the command in the table; nothing
// else refers to it. Help is handed over as a function, not called here, so the component types
// are registered and listed when somebody asks for the help.
const tools::RegisterCommand reg("bundle", {kUsage, Help, [](const std::vector<std::string>& args) -> int {
                                                // The arguments start after the command's own name,
                                                // so args[0] is the subcommand. The empty test comes
                                                // first because it protects the access to args[0].
                                                if (args.empty() || args[0] != "pack")
                                                    throw tools::UsageError("bundle needs pack");
                                                // Drops the subcommand: pack, d.json, out becomes
                                                // d.json, out. The check above guarantees at least
                                                // one element, so begin() + 1 is valid.
                                                return Pack({args.begin() + 1, args.end()});
                                            }});

}  // namespace
