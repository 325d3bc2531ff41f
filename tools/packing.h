// The work behind vtool's bundle, vfs and digests commands, which game pack puts together: packing
// bundles from a description, packing a folder into a container, and reading and writing the files of
// a signed digest list. Every failure throws std::exception with a message that names the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset_bundle.h"
#include "engine/bundle_writer.h"
#include "resources/vfs/container_writer.h"

namespace tools {

// ---- Bundles ----

// The file each asset type is made from, in the order vtool bundle pack's help lists them; every type
// that a bundle stores has one.
struct AssetFormat {
    engine::AssetType type;
    const char* format;  // lines after the first are indented by the help
};
const std::vector<AssetFormat>& AssetFormats();

// One bundle as packed: its name and its assets in order.
struct PackedBundle {
    std::string name;
    std::vector<engine::BundleAssetSource> assets;
};

// Where an asset's "file" (as the description writes it) lies.
using AssetFileResolver = std::function<std::filesystem::path(const std::string& file)>;

// Builds the bundles a description file lists (the format is vtool bundle pack's help) into out, each
// opened once as the client would, then the root bundle "data" with their manifest. Asset files are
// relative to the description's folder unless resolve says otherwise.
std::vector<PackedBundle> PackBundles(const std::filesystem::path& description,
                                      const std::filesystem::path& out,
                                      const AssetFileResolver& resolve = {});

// ---- Containers ----

struct ContainerOptions {
    std::int64_t padding = 0;   // extra bytes in each file's slot
    std::int64_t freeSlot = 0;  // a free slot of this size between consecutive files
    bool followLinks = false;   // store what symbolic links inside the folder point to
};

// A file to store and the path the container stores it under.
using StoredFile = std::pair<std::string, std::filesystem::path>;

// Every regular file below folder under its standardised relative path (symbolic links as options
// allow, never to anything outside the folder).
std::vector<StoredFile> FilesBelow(const std::filesystem::path& folder, bool followLinks = false);
// Writes a new container of the files, in the order of their stored paths; two files stored alike are
// refused. Gives the files as stored (no free slots).
std::vector<res::ContainerItem> PackFiles(std::vector<StoredFile> files,
                                          const std::filesystem::path& container,
                                          const ContainerOptions& options = {});
// PackFiles of every file below folder.
std::vector<res::ContainerItem> PackContainer(const std::filesystem::path& folder,
                                              const std::filesystem::path& container,
                                              const ContainerOptions& options = {});

// ---- Files of a digest list ----

// The whole regular file.
std::string ReadWholeText(const std::filesystem::path& path);
// Writes beside the target, then renames, so a reader never sees half a file; mode applies to a new
// file.
void WriteAtomically(const std::filesystem::path& path, const std::string& bytes, unsigned mode = 0644);
// The Ed25519 private key of a PEM file, as vtool digests keygen writes it.
std::string ReadPrivateKeyFile(const std::filesystem::path& path);

}  // namespace tools
