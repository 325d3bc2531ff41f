// The asset types a bundle can carry: one row per type (its name in bundle.json and its loader), kept in
// a single table so that adding a type is one enum value and one row.
//
// A loader turns the bytes of a bundle entry into the asset, or throws std::runtime_error with the
// reason, which refuses the whole bundle. Assets may refer to assets listed before them in the same
// bundle (a material to its shader and textures, renderer data to its materials).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset_bundle.h"

namespace engine {

struct AssetLoadContext {
    const std::string& name;
    // The bundle's assets read so far, in bundle order.
    const std::vector<std::shared_ptr<Asset>>& earlier;
    // The bytes the bundle may still inflate to; a loader that expands its entry (decoded pixels or
    // samples) checks the expansion against it before allocating, and charges it.
    std::int64_t& budget;

    // The last earlier asset of the type with that exact name; null when there is none.
    std::shared_ptr<Asset> Find(std::string_view assetName, AssetType type) const;
    // As Find, typed; throws naming the missing asset.
    template <class T>
    std::shared_ptr<T> Require(std::string_view assetName, AssetType type) const {
        auto asset = Find(assetName, type);
        if (!asset) {
            throw std::runtime_error(name + " refers to the " + AssetTypeName(type) + " '" +
                                     std::string(assetName) + "', which the bundle does not list before it");
        }
        return std::static_pointer_cast<T>(asset);
    }
};

using AssetLoader = std::shared_ptr<Asset> (*)(const AssetLoadContext& context, std::vector<std::uint8_t> bytes);

struct AssetTypeInfo {
    AssetType type;
    const char* name;
    // Null for types that no bundle stores (the base type, run-time render targets).
    AssetLoader load;
};

// The row of a type; every AssetType has one.
const AssetTypeInfo& AssetTypeInfoOf(AssetType type);
// Every row, in enum order.
const std::vector<AssetTypeInfo>& AllAssetTypes();

// Runs the type's loader; throws for a type no bundle stores.
std::shared_ptr<Asset> LoadAssetOfType(AssetType type, const AssetLoadContext& context,
                                       std::vector<std::uint8_t> bytes);

}  // namespace engine
