// vtool game pack: a game's application package and first persistent data folder, made from its game
// folder in one go (the layout is in the help below): the bundles, the first container, the settings
// with the public key, and the digest list of the code that arrives as data, signed with the game's key.
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/trusted_digests.h"
#include "frame/main.h"
#include "frame/proc_init.h"
#include "frame/settings_check.h"
#include "resources/load_manager_utils.h"
#include "tools/command.h"
#include "tools/packing.h"

namespace {

namespace fs = std::filesystem;
using res::LoadManagerUtils;

// The usage line shown for the command. Parse holds the matching rules, so an option added here
// needs a branch there and a paragraph in Help.
constexpr const char* kUsage =
    "game pack <game-folder> <output-folder> [--keys <folder> | --key <private-key>] [--file "
    "<path>=<file>]...";

// SigningKey looks for a key under this name in the key folder. With another name, existing key
// folders would seem empty, a new pair would be made, and the next package would carry a different
// public key.
constexpr const char* kPrivateKeyName = "game.key";
constexpr const char* kPublicKeyName = "game.pub";
constexpr const char* kDigestList = "digests.json";
// Help spells out "digests.json (version 1)" by hand, so a change to this number or to the file
// name above has to be repeated in its text.
constexpr long long kDigestListVersion = 1;

// The hot-update modules the client loads: each is the first asset of its bundle and is confirmed by
// the digest list under its module path.
struct ModuleRule {
    // One path gives both names a module needs: ModuleBundle turns it into the bundle name, and
    // core::TrustedDigests::Key turns it into the module's entry in the digest list.
    const char* path;
    // Decides what Pack does when the description has no bundle for the module: true stops the
    // pack with an error, false skips the module and leaves it out of the digest list.
    bool required;
};
// Help reads this table by position, [0] for the loading module and [1] for the hot-fix module, so
// keep the order and add new rows at the end.
const ModuleRule kModules[] = {{frame::Main::kLoadingModule, true},
                               {frame::StartUpProc::kHotfixModule, false}};

// Pack compares the result with the bundle names by plain equality, so the description must spell
// a module's bundle exactly as this returns it.
std::string ModuleBundle(const std::string& modulePath) {
    return LoadManagerUtils::GetRealPath(modulePath);
}

// Built when asked for, not kept as a constant, because the container and bundle names in the text
// come from the same functions Pack uses and so cannot drift from what is packed.
std::string Help() {
    const std::string container = frame::Main::FirstContainerName();
    const std::string loading = ModuleBundle(kModules[0].path), hotfix = ModuleBundle(kModules[1].path);
    return R"(Builds a game's application package and a first persistent data folder from its game folder:
  <output-folder>/package     the application package (vandrel --package), made anew each time
  <output-folder>/persistent  the persistent data folder (vandrel --persistent): its first
                              container )" +
           container + R"( is replaced, the rest stays (log, preferences)

The game folder:
  settings.json         the package's settings (assets/data/settings.json); pack sets
                        digestPublicKey to the signing key's public key and checks every key the
                        client reads
  bundles/bundles.json  the bundles, described as for vtool bundle pack (files relative to
                        bundles/). It must describe the loading module's bundle
                        )" +
           loading + R"(, whose first asset (a TextAsset) is
                        the module, and may describe the hot-fix module's,
                        )" +
           hotfix + R"(
  container/            the files of the first container )" +
           container + R"( (lua64/main.lua, ...), each
                        stored under its path below container/ in lower case; optional
  package/              copied into the package folder as it is (package/assets/data/...); optional.
                        Scripts there (assets/data/lua64/...) run without a digest check
  keys/                 the default key folder (below); never part of the package
Nothing else in the game folder (module sources, notes) is read.

Besides the bundles and the root bundle "data", assets/data/ of the package gets the settings and
the digest list digests.json (version 1) with its signature digests.json.sig. The list names every
file of the container (under its stored path) and each module (under its module path in lower
case), so that the client runs them.
  --keys <folder>       the key folder: its )" +
           kPrivateKeyName + R"( signs the list; when there is none, a key pair
                        ()" +
           kPrivateKeyName + ", " + kPublicKeyName +
           R"() is made there first. Default: <game-folder>/keys.
                        It may not lie in the package folder or in the game's package/
  --key <private-key>   sign with this private key (a PEM file of vtool digests keygen) instead
  --file <path>=<file>  take <file> (a file or a folder) as <path> of the game folder, for what a
                        build makes (compiled modules, generated scripts); <path> is settings.json
                        or lies in bundles/, container/ or package/. May be given more than once
Exit status: 0 done, 1 failed (the message names the file), 2 bad command line.
)";
}

// The parsed command line. Parse sees to it that at most one of keys and key is set; with neither,
// SigningKey falls back to the game folder's keys/.
struct Options {
    fs::path game;
    fs::path out;
    std::optional<fs::path> keys;
    std::optional<fs::path> key;
    // Game-folder path (lexically normal, "/" separators) -> the file or folder that stands in for it.
    std::map<std::string, fs::path> files;
};

// One spelling for each path, so that paths can be compared as texts: "bundles/./a//b/" becomes
// "bundles/a/b". The loop keeps a lone "/" as it is. Purely lexical; the disk is not looked at.
std::string Normal(const fs::path& p) {
    std::string s = p.lexically_normal().generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Turns the arguments after "pack" into Options and throws UsageError for a bad command line. It
// checks only the form of the arguments; whether the folders and files exist is found out later,
// by Pack and the functions it calls.
Options Parse(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--keys") {
            o.keys = tools::OptionValue(args, i);
        } else if (a == "--key") {
            o.key = tools::OptionValue(args, i);
        } else if (a == "--file") {
            const std::string& value = tools::OptionValue(args, i);
            // Splits at the first '=', so the file's name may hold one but the game path may not:
            // "bundles/a.bytes=out/x=1" gives "bundles/a.bytes" and "out/x=1". An empty half on
            // either side is refused.
            const auto eq = value.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size())
                throw tools::UsageError("--file needs <path>=<file>, not '" + value + "'");
            const std::string path = Normal(value.substr(0, eq));
            // Tested on the normal form, so "bundles/../keys/x" is seen as "keys/x" and refused.
            // Normal also drops a trailing slash, so "container/" becomes "container" and matches
            // no prefix: a replacement can stand for something in one of these folders, but not
            // for the whole folder.
            const bool allowed = path == "settings.json" || path.starts_with("bundles/") ||
                                 path.starts_with("container/") || path.starts_with("package/");
            if (!allowed || !LoadManagerUtils::IsSafeRelativePath(path))
                throw tools::UsageError(
                    "--file " + value.substr(0, eq) +
                    ": the path is settings.json or lies in bundles/, container/ or package/");
            // A path given twice keeps the last file. The keys stay in normal form, which Resolve
            // and StoredFilesOf count on when they compare prefixes.
            o.files[path] = value.substr(eq + 1);
        } else if (a.starts_with("-")) {
            // A folder whose name begins with "-" also ends up here; written as "./-name" it is
            // taken as a positional argument.
            throw tools::UsageError("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) throw tools::UsageError("game pack takes a game folder and an output folder");
    if (o.keys && o.key) throw tools::UsageError("--keys and --key exclude each other");
    o.game = positional[0];
    o.out = positional[1];
    return o;
}

// Where a game-folder path lies: the --file that stands in for it or for a folder above it, else the
// game folder's own.
fs::path Resolve(const Options& o, const std::string& gamePath) {
    // Normalised like the keys of o.files, otherwise "bundles/./a" would miss the replacement for
    // "bundles/a". The result may not exist; callers check that or fail on reading it.
    const std::string p = Normal(gamePath);
    for (const auto& [path, file] : o.files) {
        if (p == path) return file;
        // The added "/" keeps a replacement for "bundles/gen" from claiming "bundles/gen2/x". With
        // bundles/gen=/b/out, "bundles/gen/x.bytes" becomes "/b/out/x.bytes": size() + 1 skips the
        // prefix and its slash.
        if (p.starts_with(path + "/")) return file / p.substr(path.size() + 1);
    }
    return o.game / p;
}

// The files stored under a game-folder folder (container/): its own files, then those of each --file
// in it, which replace a file stored alike.
std::vector<tools::StoredFile> StoredFilesOf(const Options& o, const std::string& folder) {
    // Keyed by stored path, so a later assignment replaces an earlier one. That is how the --file
    // entries win over the game's own files, which are put in first.
    std::map<std::string, fs::path> stored;
    // The folder is optional: the container may consist of --file entries alone.
    if (fs::is_directory(o.game / folder))
        for (auto& [key, file] : tools::FilesBelow(o.game / folder)) stored[key] = file;
    for (const auto& [path, file] : o.files) {
        if (!path.starts_with(folder + "/")) continue;
        // Brought into the stored form that FilesBelow gives its own keys. Without this, a
        // replacement written in another case would sit beside the file it should replace.
        const std::string key = LoadManagerUtils::StandardizePath(path.substr(folder.size() + 1));
        if (fs::is_directory(file)) {
            // A folder is laid out below its key: with container/lua64=build/lua, the file
            // build/lua/main.lua is stored as "lua64/main.lua".
            for (auto& [below, f] : tools::FilesBelow(file)) stored[key + "/" + below] = f;
        } else if (fs::is_regular_file(file)) {
            stored[key] = file;
        } else {
            throw std::runtime_error("--file " + path + ": " + file.string() +
                                     " is neither a file nor a folder");
        }
    }
    return {stored.begin(), stored.end()};
}

// Asks whether the game has a container at all, not whether it holds files. An empty container/
// folder counts, and Pack then writes a container with no files instead of removing the old one.
bool HasContainer(const Options& o) {
    if (fs::is_directory(o.game / "container")) return true;
    for (const auto& [path, file] : o.files)
        if (path.starts_with("container/")) return true;
    return false;
}

// Whether p lies in folder (or is it), after making both absolute and lexically normal.
bool Within(const fs::path& p, const fs::path& folder) {
    // Both sides are made absolute first, so a relative output folder can be compared with an
    // absolute game folder. The "/" in the test below keeps "/g/package2" from counting as part of
    // "/g/package".
    const std::string a = Normal(fs::absolute(p)), b = Normal(fs::absolute(folder));
    return a == b || a.starts_with(b + "/");
}

// The private key that signs, and the file it came from; a key pair is made in the key folder when it
// has none.
std::string SigningKey(const Options& o, const fs::path& package, fs::path& used) {
    // Worked out even when --key is given; in that case only place, the path of the key file
    // itself, is checked below.
    const fs::path folder = o.keys ? *o.keys : o.game / "keys";
    const fs::path& place = o.key ? *o.key : folder;
    // Checked before any key is read or made, so a refused key folder is not created first. Both
    // places matter: the first is the package itself, and the second is copied into it by Pack.
    for (const fs::path& forbidden : {package, o.game / "package"}) {
        if (Within(place, forbidden))
            throw std::runtime_error(std::string(o.key ? "the key " : "the key folder ") + place.string() +
                                     " lies in the package folder " + forbidden.string() +
                                     "; keys never go into a package");
    }
    if (o.key) {
        used = *o.key;
        return tools::ReadPrivateKeyFile(used);
    }
    used = folder / kPrivateKeyName;
    // An existing key is used again, so the public key in the settings stays the same from one
    // pack to the next. A file that is there but holds no valid key is an error and is not
    // replaced.
    if (fs::exists(used)) return tools::ReadPrivateKeyFile(used);
    const auto pair = core::TrustedDigests::GenerateKeyPair();
    fs::create_directories(folder);
    // Mode 0600 lets only the file's owner read and write it. The private key is written first,
    // and Pack derives the public key from it, so the .pub file is not needed for later packs.
    tools::WriteAtomically(used, pair.privatePem, 0600);
    tools::WriteAtomically(folder / kPublicKeyName, pair.publicHex + "\n");
    std::printf("made the key pair %s and %s\n", used.c_str(), (folder / kPublicKeyName).c_str());
    return pair.privatePem;
}

// The game's settings with the public key set, checked as the client checks them.
std::string Settings(const Options& o, const std::string& publicKeyHex) {
    const fs::path file = Resolve(o, "settings.json");
    if (!fs::exists(file))
        throw std::runtime_error("the game has no settings: " + file.string() + " does not exist");
    // Goes through Resolve above, so a settings.json given with --file is read, and named in the
    // messages, in place of the game's own.
    nlohmann::json settings = tools::ReadJsonFile(file.string());
    if (!settings.is_object())
        throw std::runtime_error(file.string() + ": the settings are not a JSON object");
    // Set before the check, so that CheckSettings sees the settings as they will be shipped. A
    // value already in the file is overwritten, which ties the package to the key that signs its
    // digest list.
    settings[core::Settings::kDigestPublicKey] = publicKeyHex;
    std::string problems;
    // Gathers the problems into one message, one per line, so that they can be mended in one go.
    for (const std::string& problem : frame::CheckSettings(settings)) problems += "\n  " + problem;
    if (!problems.empty())
        throw std::runtime_error(file.string() + ": the client would refuse these settings:" + problems);
    return settings.dump(2) + "\n";
}

// The package folder as one pack writes it: each file replaced whole, so a client running on the
// package meanwhile never finds a file missing or half written; files an earlier pack left and this one
// did not write go at the end.
class PackageWriter {
  public:
    // The folder must exist before RemoveTheRest walks it; Pack creates it beforehand. Order of
    // use: Write, Copy and Keep for what belongs in the package, then RemoveTheRest once at the
    // end.
    explicit PackageWriter(fs::path folder) : folder_(std::move(folder)) {}

    // Creates missing parent folders, then records the file as wanted. A second write to the same
    // path replaces the first, which lets Pack lay its own files over the ones copied from the
    // game.
    void Write(const std::string& relative, const std::string& bytes) {
        const fs::path target = folder_ / relative;
        fs::create_directories(target.parent_path());
        tools::WriteAtomically(target, bytes);
        Keep(relative);
    }
    // A file or every file below a folder, to relative.
    void Copy(const fs::path& from, const std::string& relative) {
        // A path that does not exist also takes this branch, and ReadWholeText then throws, so a
        // mistyped --file below package/ stops the pack.
        if (!fs::is_directory(from)) return Write(relative, tools::ReadWholeText(from));
        for (const auto& entry : fs::recursive_directory_iterator(from))
            if (entry.is_regular_file())
                Write((fs::path(relative) / entry.path().lexically_relative(from)).generic_string(),
                      tools::ReadWholeText(entry.path()));
    }
    // A file written by other means.
    void Keep(const std::string& relative) { written_.insert(Normal(relative)); }
    // Deletes the files that were neither written nor kept since this object was made. A file put
    // into the folder by other means and not passed to Keep is lost here.
    void RemoveTheRest() {
        // Collected first and removed afterwards, because the standard leaves open whether a
        // running directory walk notices changes made to the folder.
        std::vector<fs::path> stale;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (!entry.is_directory() && !written_.count(Normal(entry.path().lexically_relative(folder_))))
                stale.push_back(entry.path());
        for (const fs::path& p : stale) fs::remove(p);
        // Folders left empty, deepest first.
        std::vector<fs::path> folders;
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (entry.is_directory()) folders.push_back(entry.path());
        // The walk lists a folder before the folders inside it, so the reverse order reaches the
        // inner ones first. With only "old" and "old/sub" left, "old/sub" goes first and "old" is
        // then empty and goes too.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            if (fs::is_empty(*it)) fs::remove(*it);
    }

  private:
    fs::path folder_;
    // Paths relative to folder_ in the form Normal gives. Copy passes "." for the whole package,
    // so names arrive as "./assets/x" and have to become "assets/x" to match the walk in
    // RemoveTheRest.
    std::set<std::string> written_;
};

// Checks come first: folders, key and settings are settled before the package folder is created or
// changed. Bundles are packed next, then the container, since both add entries to the digest list;
// the list is signed once it is complete, and leftovers are removed last.
int Pack(const std::vector<std::string>& args) {
    const Options o = Parse(args);
    if (!fs::is_directory(o.game))
        throw std::runtime_error("the game folder " + o.game.string() + " does not exist");
    // What the pack writes may not lie among what it reads.
    for (const char* read : {"bundles", "container", "package"}) {
        // Two overlaps are refused: output inside a folder that is read, and a folder that is read
        // inside the package to be written. With the game folder itself as output, the "package"
        // turn finds <game>/package equal to <out>/package and stops. An output folder such as
        // <game>/out passes.
        if (Within(o.out, o.game / read) || Within(o.game / read, o.out / "package"))
            throw std::runtime_error("the output folder " + o.out.string() + " overlaps the game's " + read +
                                     "/ folder; choose one outside it");
    }
    const fs::path package = o.out / "package";
    const fs::path data = package / "assets" / LoadManagerUtils::DATA;
    const fs::path persistent = o.out / "persistent";
    const fs::path description = Resolve(o, "bundles/bundles.json");
    if (!fs::exists(description))
        throw std::runtime_error("the game has no bundles: " + description.string() +
                                 " does not exist (the loading module is a bundle)");

    fs::path keyFile;
    const std::string pem = SigningKey(o, package, keyFile);
    const std::string publicKey = core::TrustedDigests::PublicKeyOf(pem);
    const std::string settings = Settings(o, publicKey);

    // The package: the game's package/ folder, then what pack writes over it.
    fs::create_directories(data);
    PackageWriter writer(package);
    // The "." stands for the package's root. The --file replacements follow, so they overwrite the
    // game's own files of the same path.
    if (fs::is_directory(o.game / "package")) writer.Copy(o.game / "package", ".");
    for (const auto& [path, file] : o.files)
        if (path.starts_with("package/")) writer.Copy(file, path.substr(std::string("package/").size()));

    core::DigestList list;
    list.version = kDigestListVersion;
    // PackBundles writes straight into the data folder and not through the writer, hence the Keep
    // calls below. The callback sends each asset file through Resolve, so a compiled module given
    // with --file is found under its bundles/ path.
    const auto bundles = tools::PackBundles(description, data, [&](const std::string& file) {
        return Resolve(o, (fs::path("bundles") / file).generic_string());
    });
    const std::string dataFolder = "assets/" + std::string(LoadManagerUtils::DATA) + "/";
    writer.Keep(dataFolder + LoadManagerUtils::DATA);
    // Without these calls RemoveTheRest would delete the bundles just packed.
    for (const auto& bundle : bundles) writer.Keep(dataFolder + bundle.name);
    for (const ModuleRule& module : kModules) {
        const std::string bundle = ModuleBundle(module.path);
        const tools::PackedBundle* packed = nullptr;
        // The pointer refers into bundles, which is const and outlives the loop, so it stays
        // valid.
        for (const auto& b : bundles)
            if (b.name == bundle) packed = &b;
        if (!packed) {
            if (!module.required) continue;
            throw std::runtime_error(description.string() + " describes no bundle " + bundle +
                                     ", the loading module's: the client cannot start without it");
        }
        // Only the first asset is looked at, because it is the one whose digest is listed; the
        // order of "assets" in the description therefore matters for a module's bundle.
        if (packed->assets.empty() || packed->assets[0].type != engine::AssetType::TextAsset)
            throw std::runtime_error("bundle " + bundle + ": its first asset must be the module " +
                                     module.path + ", a TextAsset");
        // The digest is taken from the bytes PackBundles returned and not from a second read of
        // the source file, so it matches the bundle even if the source changes meanwhile.
        const auto& bytes = packed->assets[0].bytes;
        list.files[core::TrustedDigests::Key(module.path)] = core::TrustedDigests::Sha256Hex(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }

    // The first container; a game without one leaves none behind from an earlier pack.
    fs::create_directories(persistent);
    const fs::path container = persistent / frame::Main::FirstContainerName();
    std::size_t containerFiles = 0;
    if (HasContainer(o)) {
        for (const auto& item : tools::PackFiles(StoredFilesOf(o, "container"), container)) {
            list.files[core::TrustedDigests::Key(item.path)] = core::TrustedDigests::Sha256Hex(
                std::string_view(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size()));
            ++containerFiles;
        }
    } else {
        // Removing a container that is not there is no error, so a first pack passes here as well.
        fs::remove(container);
    }

    // Serialised once, and the same bytes are both written and signed. A signature covers exact
    // bytes, so signing a second serialisation or a reformatted file could leave the two not
    // matching.
    const std::string listBytes = list.Serialize();
    writer.Write(dataFolder + kDigestList, listBytes);
    writer.Write(dataFolder + kDigestList + ".sig", core::TrustedDigests::Sign(pem, listBytes));
    writer.Write(dataFolder + "settings.json", settings);
    // Has to stay after the last Write and Keep; anything recorded later would already have been
    // deleted.
    writer.RemoveTheRest();

    std::printf(
        "packed %s into %s: %zu bundles and the root bundle, %zu files in %s, %zu digests signed with %s\n",
        o.game.c_str(), o.out.c_str(), bundles.size(), containerFiles, container.c_str(), list.files.size(),
        keyFile.c_str());
    return 0;
}

// Registers the command when the program starts. Help is passed as a function, while the lambda
// checks the subcommand and hands Pack the arguments after it.
const tools::RegisterCommand reg("game", {kUsage, Help, [](const std::vector<std::string>& args) -> int {
                                              if (args.empty() || args[0] != "pack")
                                                  throw tools::UsageError("game needs pack");
                                              return Pack({args.begin() + 1, args.end()});
                                          }});

}  // namespace
