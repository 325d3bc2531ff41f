// vtool bundle pack: builds asset bundles and the root bundle "data" with their manifest from a JSON
// description (the format is in the help below).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/asset_types.h"
#include "tools/command.h"
#include "tools/packing.h"

namespace {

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

std::string Help() {
    std::string help = kHelpDescription;
    for (const tools::AssetFormat& row : tools::AssetFormats()) {
        std::string format = row.format;
        for (auto at = format.find('\n'); at != std::string::npos; at = format.find('\n', at + 1))
            format.insert(at + 1, 16, ' ');
        std::string name = engine::AssetTypeName(row.type);
        help += "  " + name + std::string(name.size() < 14 ? 14 - name.size() : 1, ' ') + format + "\n";
    }
    return help + "Exit status: 0 done, 1 failed (the reason names the bundle), 2 bad command line.\n";
}

int Pack(const std::vector<std::string>& args) {
    if (args.size() != 2) throw tools::UsageError("bundle pack takes a description and an output folder");
    const auto packed = tools::PackBundles(args[0], args[1]);
    std::printf("%zu bundles and the root bundle written to %s\n", packed.size(), args[1].c_str());
    return 0;
}

const tools::RegisterCommand reg("bundle", {kUsage, Help(), [](const std::vector<std::string>& args) -> int {
                                                if (args.empty() || args[0] != "pack")
                                                    throw tools::UsageError("bundle needs pack");
                                                return Pack({args.begin() + 1, args.end()});
                                            }});

}  // namespace
