#include "engine/bundle_writer.h"

#include <zip.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {
namespace {

// An archive written into memory; libzip keeps the written bytes in the source.
class ZipWriter {
  public:
    ZipWriter() {
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (source_ == nullptr) throw std::runtime_error("cannot create archive buffer");
        zip_source_keep(source_);
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
        zip_error_fini(&error);
        if (archive_ == nullptr) {
            zip_source_free(source_);
            throw std::runtime_error("cannot create archive");
        }
    }
    ~ZipWriter() {
        if (archive_ != nullptr) zip_discard(archive_);
        zip_source_free(source_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void Add(const std::string& name, std::vector<std::uint8_t> bytes) {
        auto& kept = kept_.emplace_back(std::make_unique<std::vector<std::uint8_t>>(std::move(bytes)));
        zip_source_t* data = zip_source_buffer(archive_, kept->data(), kept->size(), 0);
        if (data == nullptr) throw std::runtime_error("cannot add entry " + name);
        if (zip_file_add(archive_, name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(data);
            throw std::runtime_error("cannot add entry " + name);
        }
    }

    std::vector<std::uint8_t> Finish() {
        if (zip_close(archive_) != 0) throw std::runtime_error("cannot write archive");
        archive_ = nullptr;
        if (zip_source_open(source_) != 0) throw std::runtime_error("cannot read archive");
        std::vector<std::uint8_t> out;
        std::uint8_t buffer[65536];
        zip_int64_t n;
        while ((n = zip_source_read(source_, buffer, sizeof buffer)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        zip_source_close(source_);
        if (n < 0) throw std::runtime_error("cannot read archive");
        return out;
    }

  private:
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> kept_;
};

}  // namespace

std::vector<std::uint8_t> BuildArchive(
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries) {
    ZipWriter zip;
    for (auto& [name, bytes] : entries) zip.Add(name, std::move(bytes));
    return zip.Finish();
}

std::vector<std::uint8_t> BuildBundle(const std::vector<BundleAssetSource>& assets,
                                      const std::vector<std::string>& scenes) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    nlohmann::json list = {{"assets", nlohmann::json::array()}, {"scenes", scenes}};
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const std::string entry = "assets/" + std::to_string(i);
        list["assets"].push_back(
            {{"name", assets[i].name}, {"type", AssetTypeName(assets[i].type)}, {"entry", entry}});
        entries.emplace_back(entry, assets[i].bytes);
    }
    const std::string text = list.dump(1);
    entries.emplace_back("bundle.json", std::vector<std::uint8_t>(text.begin(), text.end()));
    return BuildArchive(std::move(entries));
}

BundleAssetSource ManifestAsset(
    const std::vector<std::pair<std::string, std::vector<std::string>>>& bundles) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto& [name, deps] : bundles) json[name] = deps;
    const std::string text = json.dump(1);
    return {"AssetBundleManifest", AssetType::Manifest, std::vector<std::uint8_t>(text.begin(), text.end())};
}

}  // namespace engine
