// Writes asset bundles (the format read by AssetBundle): used by vtool and by tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/asset_bundle.h"

namespace engine {

struct BundleAssetSource {
    std::string name;
    AssetType type = AssetType::TextAsset;
    std::vector<std::uint8_t> bytes;
};

// The archive bytes of a bundle holding the assets in order and the named scenes (each needs a Scene
// asset of the same name). Entries are stored as "assets/<index>". Throws std::runtime_error.
std::vector<std::uint8_t> BuildBundle(const std::vector<BundleAssetSource>& assets,
                                      const std::vector<std::string>& scenes = {});

// The bytes of a zip archive holding the entries in order, as written; BuildBundle writes with it, and
// tests and fuzz targets make archives whose bundle.json or entries are not what BuildBundle writes.
std::vector<std::uint8_t> BuildArchive(
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries);

// The root bundle's manifest asset: {bundle name: [direct dependencies in order]}.
BundleAssetSource ManifestAsset(const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles);

}  // namespace engine
