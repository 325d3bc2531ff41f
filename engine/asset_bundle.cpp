/*
 * Opens zip archives as asset bundles and tracks the ones that are open. LoadFromFile and
 * LoadFromMemory build a ZipReader, and Open reads bundle.json and then loads each listed asset,
 * all charged to one budget of inflated bytes. Failures on the way are thrown as exceptions, which
 * the two entry points turn into one logged line and a null result. The AssetBundle constructor
 * enters the bundle in the open list and registers its scenes; Unload undoes both. The request
 * classes spread the same calls over polls, with no thread of their own.
 */
#include "engine/asset_bundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/asset_types.h"
#include "engine/json_reader.h"
#include "engine/log.h"

namespace engine {
namespace {

// Goes up in the constructor and down once in Unload, so a bundle that is unloaded but still held
// no longer counts.
std::atomic<int> g_loaded{0};
// Ids are not reused within a run, so they tell apart two bundles of the same name.
std::atomic<std::uint64_t> g_nextId{1};

// The bundles open now. A bundle enters when it is made and leaves when it is unloaded; the entries
// are raw, and a bundle hands out a shared handle to itself only while something still owns it.
struct OpenList {
    std::mutex mutex;
    std::vector<AssetBundle*> bundles;
};
// Never destroyed: bundles held by other statics (the bundle cache) still leave it at exit.
OpenList& Opened() {
    static OpenList* list = new OpenList;
    return *list;
}

// Folds only the ASCII letters, whatever the locale; other bytes, such as those of UTF-8 letters,
// must match exactly.
bool NameEqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "<package>!assets/<name>" is the package's file "<package>/assets/<name>".
std::string LocalPath(const std::string& path) {
    const std::size_t bang = path.find("!assets/");
    if (bang == std::string::npos) return path;
    return path.substr(0, bang) + "/" + path.substr(bang + 1);
}

std::string BaseName(const std::string& path) {
    // Cuts at the last slash or exclamation mark, whichever comes later; a path that ends in one
    // gives an empty name.
    const std::size_t slash = path.find_last_of("/!");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Checks that the byte range lies inside a regular file and returns its length (-1: to the end);
// throws with the reason.
std::int64_t CheckRange(const std::string& path, std::int64_t offset, std::int64_t length) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot open file");
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("not a regular file");
    if (offset < 0 || offset > st.st_size) throw std::runtime_error("offset past the end of the file");
    // A negative length means the rest of the file: offset 200 in a file of 1000 bytes gives 800.
    if (length < 0) length = st.st_size - offset;
    // Compares with the bytes left instead of adding offset and length, a sum that could overflow.
    // The offset check above keeps the difference from being negative.
    if (length > st.st_size - offset) throw std::runtime_error("range past the end of the file");
    // No cap on the range itself: it is never held in memory; the inflated entries are capped.
    if (length == 0) throw std::runtime_error("not a zip archive");
    return length;
}

// The archive over a memory buffer or over a byte range of a file, which is read entry by entry and
// never whole; closed (the source freed, the file closed) when it goes.
class ZipReader {
  public:
    // The buffer is neither copied nor freed by libzip, so data must stay valid for as long as the
    // reader exists.
    ZipReader(const std::uint8_t* data, std::size_t size) {
        zip_error_t error;
        zip_error_init(&error);
        Open(zip_source_buffer_create(data, size, 0, &error), error);
    }
    ZipReader(const std::string& path, std::int64_t offset, std::int64_t length) {
        zip_error_t error;
        zip_error_init(&error);
        Open(zip_source_file_create(path.c_str(), static_cast<zip_uint64_t>(offset), length, &error), error);
    }

  private:
    void Open(zip_source_t* source, zip_error_t& error) {
        if (source == nullptr) {
            zip_error_fini(&error);
            throw std::runtime_error("cannot read the archive");
        }
        // The consistency flag makes libzip compare the archive's headers with each other and
        // refuse it on a mismatch.
        archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        zip_error_fini(&error);
        if (archive_ == nullptr) {
            // The archive takes over the source only when the open succeeds; after a failure it is
            // still ours to free.
            zip_source_free(source);
            throw std::runtime_error("not a zip archive");
        }
        const zip_int64_t count = zip_get_num_entries(archive_, 0);
        if (count < 0 || count > AssetBundle::limits().maxEntries) {
            // The destructor does not run for an object whose constructor throws, so the archive
            // has to be closed here.
            zip_discard(archive_);
            throw std::runtime_error("too many entries");
        }
    }

  public:
    ~ZipReader() { zip_discard(archive_); }
    // A copy would hold the same archive handle and close it a second time.
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The inflated bytes of an entry, counted against the budget of the whole bundle.
    std::vector<std::uint8_t> Read(const std::string& name, std::int64_t& budget) {
        const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
        if (index < 0) throw std::runtime_error("missing entry " + name);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE)) {
            throw std::runtime_error("bad entry " + name);
        }
        // Checked before the buffer is allocated, so a huge declared size costs no memory. With
        // 100 bytes left, an entry of 60 passes and a following one of 50 is refused, as only 40
        // remain. The cast needs a budget that is not negative.
        if (st.size > static_cast<zip_uint64_t>(budget)) throw std::runtime_error("entry too large: " + name);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.size));
        zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr) throw std::runtime_error("cannot read entry " + name);
        std::size_t done = 0;
        bool ok = true;
        // One read may return fewer bytes than asked for. Zero or a negative result before the
        // buffer is full means that the entry is cut short or cannot be decoded.
        while (done < bytes.size()) {
            const zip_int64_t n = zip_fread(file, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                ok = false;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // The entry must end where its header says it does.
        std::uint8_t extra;
        // A result of 1 means more data than declared. Reading to the end also lets libzip compare
        // the checksum, and a mismatch comes back as -1, so anything but 0 is damage.
        if (ok && zip_fread(file, &extra, 1) != 0) ok = false;
        zip_fclose(file);
        if (!ok) throw std::runtime_error("damaged entry " + name);
        // Charged only after a full read; the caller's variable is changed, which carries the
        // remainder to the next entry.
        budget -= static_cast<std::int64_t>(bytes.size());
        return bytes;
    }

  private:
    zip_t* archive_ = nullptr;
};

// One asset of bundle.json's list.
struct Listing {
    std::string name;
    AssetType type;
    std::string entry;
};

Listing ReadListing(const nlohmann::json& item, std::size_t index) {
    const std::string at = "bundle.json asset " + std::to_string(index);
    if (!item.is_object()) throw std::runtime_error(at + " is not an object");
    auto text = [&](const char* key) {
        const nlohmann::json* value = Member(item, key);
        if (value == nullptr) throw std::runtime_error(at + " has no " + key);
        return ReadText(*value, at + " " + key);
    };
    // Object only fills the field until the type text has been looked up; with the name already
    // read, the error for an unknown type can say which asset it is.
    Listing listing{text("name"), AssetType::Object, {}};
    const auto type = AssetTypeFromName(text("type"));
    if (!type) throw std::runtime_error("unknown type of asset " + listing.name);
    listing.type = *type;
    listing.entry = text("entry");
    return listing;
}

// Reads and loads one listed asset; every refusal names it (the loaders' own say which asset they read).
std::shared_ptr<Asset> LoadListed(ZipReader& zip, const Listing& item,
                                  const std::vector<std::shared_ptr<Asset>>& earlier, std::int64_t& budget) {
    std::vector<std::uint8_t> bytes;
    // Only runtime errors get the asset's name here. Running out of memory passes through to Open,
    // which adds the name itself.
    try {
        bytes = zip.Read(item.entry, budget);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("asset " + item.name + ": " + e.what());
    }
    // The loader is given the assets loaded so far, so one listed later is not available to it and
    // the order in bundle.json matters.
    return LoadAssetOfType(item.type, {item.name, earlier, budget}, std::move(bytes));
}

std::shared_ptr<AssetBundle> Open(ZipReader& zip, std::string name) {
    // One budget covers bundle.json and all the assets, so many medium entries are limited just as
    // one large entry is.
    std::int64_t budget = AssetBundle::limits().maxInflatedBytes;
    const auto listBytes = zip.Read("bundle.json", budget);
    // Every asset and scene needs an entry of its own, so neither list may be longer than the entries.
    const auto maxEntries = static_cast<std::size_t>(AssetBundle::limits().maxEntries);
    std::vector<Listing> listing;
    JsonReader reader("bundle.json");
    reader.Limit("assets", maxEntries, "bundle.json lists more assets than a bundle may hold")
        .Limit("scenes", maxEntries, "bundle.json lists more scenes than a bundle may hold")
        .ForEach("assets", [&](nlohmann::json item, std::size_t index) {
            listing.push_back(ReadListing(item, index));
        });
    const auto list = reader.Read(listBytes);
    // A missing or mistyped list is a refusal, not a bundle without assets.
    const nlohmann::json* assetList = Member(list, "assets");
    if (assetList == nullptr || !assetList->is_array())
        throw std::runtime_error("bundle.json has no list of assets");
    std::vector<std::shared_ptr<Asset>> assets;
    for (const Listing& item : listing) {
        try {
            assets.push_back(LoadListed(zip, item, assets, budget));
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("asset " + item.name + ": out of memory");
        }
    }
    std::vector<std::string> scenes;
    if (const nlohmann::json* sceneList = Member(list, "scenes")) {
        if (!sceneList->is_array()) throw std::runtime_error("bundle.json scenes must be an array");
        for (const auto& scene : *sceneList) {
            const std::string sceneName =
                ReadText(scene, "bundle.json scene " + std::to_string(scenes.size()));
            // The match is exact, as in the AssetBundle constructor, which would otherwise pass
            // over the scene without registering it or reporting anything.
            bool found = false;
            for (const auto& asset : assets) {
                found = found || (asset->type() == AssetType::Scene && asset->name() == sceneName);
            }
            if (!found) throw std::runtime_error("scene " + sceneName + " has no scene asset");
            scenes.push_back(sceneName);
        }
    }
    return std::make_shared<AssetBundle>(std::move(name), std::move(assets), std::move(scenes));
}

// Logs why a bundle did not open. With no memory left even the message may fail; the refusal stands.
void LogRefusal(const std::string& bundle, const char* reason) noexcept {
    try {
        Debug::LogError("Unable to open asset bundle " + bundle + ": " + reason);
    } catch (...) {
    }
}

// The stepping both requests share: the work runs at the first poll, which still answers "not done";
// the next poll answers "done". Taking the result at once does the work and finishes the request.
class Stepping {
  public:
    // True when this poll is the one that must do the work.
    bool FirstPoll() {
        // Over two polls the state goes from Pending to Worked with the answer false, then from
        // Worked to Done with the answer true. Later polls stay true.
        if (state_ != State::Pending) return false;
        state_ = State::Worked;
        return true;
    }
    bool Poll() {
        if (state_ == State::Pending) return false;
        state_ = State::Done;
        return true;
    }
    void Finish() { state_ = State::Done; }
    // There is no value in between: progress stays at 0 even after the work has run, until a poll
    // or a taken result finishes the request.
    float progress() const { return state_ == State::Done ? 1.0f : 0.0f; }

  private:
    enum class State { Pending, Worked, Done };
    State state_ = State::Pending;
};

class CreateRequest : public AssetBundleCreateRequest {
  public:
    explicit CreateRequest(std::function<std::shared_ptr<AssetBundle>()> open) : open_(std::move(open)) {}

    bool isDone() override {
        if (stepping_.FirstPoll()) {
            Work();
            return false;
        }
        return stepping_.Poll();
    }
    float progress() override { return stepping_.progress(); }
    std::shared_ptr<AssetBundle> assetBundle() override {
        // Asking for the bundle before the first poll loads it on the spot, and the caller waits
        // for it.
        Work();
        stepping_.Finish();
        return bundle_;
    }

  private:
    void Work() {
        if (!open_) return;
        bundle_ = open_();
        // Clearing the function makes the work run once, so a load that gave null is not tried
        // again, and frees whatever the function captured.
        open_ = nullptr;
    }

    std::function<std::shared_ptr<AssetBundle>()> open_;
    Stepping stepping_;
    std::shared_ptr<AssetBundle> bundle_;
};

// The asset is looked up when the request is made (the bundle is in memory already).
class AssetRequest : public AssetBundleRequest {
  public:
    explicit AssetRequest(std::shared_ptr<Asset> asset) : asset_(std::move(asset)) {}
    bool isDone() override { return stepping_.FirstPoll() ? false : stepping_.Poll(); }
    float progress() override { return stepping_.progress(); }
    std::shared_ptr<Asset> asset() override {
        stepping_.Finish();
        return asset_;
    }

  private:
    std::shared_ptr<Asset> asset_;
    Stepping stepping_;
};

}  // namespace

void Asset::Destroy() {
    if (destroyed()) return;
    // The object itself stays in memory while handles to it exist; the shared flag is what tells
    // their holders that it is gone. It is lowered before the content is released.
    liveness()->alive = false;
    ReleaseContent();
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (const auto& [name, deps] : bundles_) names.push_back(name);
    return names;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const {
    for (const auto& [name, deps] : bundles_) {
        if (name == bundleName) return deps;
    }
    // An unknown bundle gives the same empty list as one without dependencies. The name has to
    // match exactly, unlike in SameBundleName.
    return {};
}

// Returns the live settings, so a change applies to every load that checks them afterwards.
AssetBundle::Limits& AssetBundle::limits() {
    static Limits limits;
    return limits;
}

AssetBundle::AssetBundle(std::string name, std::vector<std::shared_ptr<Asset>> assets,
                         std::vector<std::string> scenes)
    : name_(std::move(name)), id_(g_nextId++), assets_(std::move(assets)), scenes_(std::move(scenes)) {
    ++g_loaded;
    {
        std::lock_guard lock(Opened().mutex);
        // The bundle is listed before make_shared has tied it to its owner, so until the
        // constructor returns its weak handle is empty and OpenBundles and FindOpen do not hand it
        // out.
        Opened().bundles.push_back(this);
    }
    for (const std::string& scene : scenes_) {
        for (const auto& asset : assets_) {
            if (asset->type() == AssetType::Scene && asset->name() == scene) {
                // Works on a copy, so the asset's own definition stays without an owner. The id
                // stored in the copy is the one Unload later passes to UnregisterScene.
                SceneDefinition definition = static_cast<const SceneAsset&>(*asset).definition();
                definition.bundle = id_;
                definition.bundleName = name_;
                SceneManager::RegisterScene(std::move(definition));
                break;
            }
        }
    }
}

AssetBundle::~AssetBundle() {
    // Assets that callers still hold outlive the bundle, since they are not destroyed on this
    // path.
    if (!unloaded_) Unload(false);
}

int AssetBundle::LoadedCount() {
    return g_loaded.load();
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::OpenBundles() {
    std::vector<std::shared_ptr<AssetBundle>> out;
    std::lock_guard lock(Opened().mutex);
    // A bundle whose last owner has just let go can still be listed until its destructor takes the
    // mutex; its weak handle then gives null and it is skipped.
    for (AssetBundle* b : Opened().bundles)
        if (auto shared = b->weak_from_this().lock()) out.push_back(std::move(shared));
    return out;
}

std::shared_ptr<AssetBundle> AssetBundle::FindOpen(std::uint64_t id) {
    std::lock_guard lock(Opened().mutex);
    for (AssetBundle* b : Opened().bundles)
        if (b->id_ == id) return b->weak_from_this().lock();
    return nullptr;
}

// Ignores case, one trailing suffix and the kind of slash, so "UI\Main.ORVEX3D" and "ui/main" are
// the same bundle.
bool SameBundleName(std::string_view a, std::string_view b) {
    constexpr std::string_view kSuffix = ".orvex3d";
    auto bare = [&](std::string_view n) {
        if (n.size() >= kSuffix.size() && NameEqualsIgnoreCase(n.substr(n.size() - kSuffix.size()), kSuffix))
            n.remove_suffix(kSuffix.size());
        return n;
    };
    a = bare(a);
    b = bare(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] == '\\' ? '/' : a[i];
        const char y = b[i] == '\\' ? '/' : b[i];
        if (!NameEqualsIgnoreCase({&x, 1}, {&y, 1})) return false;
    }
    return true;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::int64_t offset,
                                                       std::int64_t length, std::string name) {
    // Copied before name is moved from below, so that the refusal message still has it.
    const std::string label = name.empty() ? path : name + " (" + path + ")";
    try {
        const std::string local = LocalPath(path);
        // CheckRange turns a negative length into the real one before the archive is opened, and
        // its errors give a plainer reason than the zip library would.
        ZipReader zip(local, offset, CheckRange(local, offset, length));
        return Open(zip, name.empty() ? BaseName(path) : std::move(name));
    } catch (const std::bad_alloc&) {
        LogRefusal(label, "out of memory");
    } catch (const std::exception& e) {
        LogRefusal(label, e.what());
    }
    return nullptr;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path,
                                                                         std::int64_t offset,
                                                                         std::int64_t length) {
    // The path is captured by value, because the load runs at a later poll when the caller's
    // string may be gone.
    return LoadAsync([path, offset, length] { return LoadFromFile(path, offset, length); });
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadAsync(
    std::function<std::shared_ptr<AssetBundle>()> open) {
    return std::make_shared<CreateRequest>(std::move(open));
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(const std::uint8_t* data, std::size_t size,
                                                         std::string name) {
    const std::string label = name;
    try {
        // The cap applies to the packed size of a buffer; the inflated size is limited separately
        // in Open. The data is needed only during this call, as every entry is read into memory of
        // its own.
        if (static_cast<std::int64_t>(size) > limits().maxBundleBytes)
            throw std::runtime_error("bundle too large");
        ZipReader zip(data, size);
        return Open(zip, std::move(name));
    } catch (const std::bad_alloc&) {
        LogRefusal(label, "out of memory");
    } catch (const std::exception& e) {
        LogRefusal(label, e.what());
    }
    return nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& asset : assets_) names.push_back(asset->name());
    return names;
}

std::vector<std::string> AssetBundle::GetAllScenePaths() const {
    return scenes_;
}

std::shared_ptr<Asset> AssetBundle::LoadAsset(std::string_view name, AssetType type) {
    for (const auto& asset : assets_) {
        // Names are compared without regard to ASCII case and the first match in list order wins,
        // so a later asset that differs only in case is not reachable with the same type.
        if (asset->Is(type) && NameEqualsIgnoreCase(asset->name(), name)) {
            bool known = false;
            for (const auto& l : loaded_) known = known || l == asset;
            // Keeps each asset once however often it is asked for; this list is what Unload(true)
            // destroys.
            if (!known) loaded_.push_back(asset);
            return asset;
        }
    }
    return nullptr;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string_view name, AssetType type) {
    // The lookup happens now, so the asset counts as loaded even if the request is never polled.
    // An unknown name gives a request that finishes with null.
    return std::make_shared<AssetRequest>(LoadAsset(name, type));
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects) {
        // Reaches only assets handed out by LoadAsset. After an earlier unload the list is empty,
        // so a later Unload(true) no longer destroys what was handed out before.
        for (const auto& asset : loaded_) asset->Destroy();
    }
    // A second call must stop here, or the count of loaded bundles would go down twice for one
    // bundle.
    if (unloaded_) return;
    {
        std::lock_guard lock(Opened().mutex);
        // Leaves the list before its contents are cleared, so that FindOpen cannot return a
        // half-emptied bundle.
        std::erase(Opened().bundles, this);
    }
    for (const std::string& scene : scenes_) SceneManager::UnregisterScene(scene, id_);
    // Drops only the bundle's own handles; an asset that someone else holds lives on.
    loaded_.clear();
    assets_.clear();
    scenes_.clear();
    --g_loaded;
    unloaded_ = true;
}

}  // namespace engine
