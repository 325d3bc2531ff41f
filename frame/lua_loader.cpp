/*
 * Turns a script name into source text. ReadFile checks the name, then tries the downloaded copy,
 * the loose copy of the path resolved on the search list, and the load manager, and stops at the
 * first source it finds. Bytes from the data folder pass through Confirmed, which returns them or
 * stores a refusal. Searched afterwards builds the message for a failed read from that refusal or
 * from the places tried, so it belongs after ReadFile with the same name.
 */
#include "frame/lua_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "core/app_facade.h"
#include "core/trusted_digests.h"
#include "engine/log.h"
#include "resources/load_manager_utils.h"
#include "resources/resource_manager.h"

namespace frame {
namespace {

using res::LoadManagerUtils;
using res::LoadSource;

// The length test comes first because the subtraction is unsigned and would wrap for a name
// shorter than the suffix.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsRooted(const std::string& name) {
    return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

// A name from a script may name a file inside the data or package folder only.
bool IsAllowedName(const std::string& name) {
    // Calls that take a C string stop at a NUL, so the path opened would differ from the path
    // checked.
    if (name.find('\0') != std::string::npos) return false;
    std::string p = LoadManagerUtils::StandardizePath(name);
    std::size_t start = 0;
    // Walks the segments between slashes and compares each one whole: "a/../b" is refused, while
    // "a..b/c" passes. The step past the end in the last round ends the loop.
    while (start <= p.size()) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        if (p.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    if (IsRooted(name)) {
        // The added slash makes the match end at a folder border: with the root "/d/files", the
        // path "/d/files2/a" does not pass.
        std::string root = LoadManagerUtils::StandardizePath(LoadManagerUtils::dataPath()) + "/";
        return p.compare(0, root.size(), root) == 0;
    }
    return true;
}

std::string ToText(const res::ByteArray& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The whole regular file at path, read once straight into the text that is hashed and returned.
std::optional<std::string> ReadRegularFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> out;
    // The check uses the open descriptor, not the path, so it describes the very file that is
    // read. A directory or a device gives no result.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes(static_cast<size_t>(st.st_size), '\0');
        size_t done = 0;
        // One read may return fewer bytes than asked for, so it is repeated until the size is
        // reached. An error or an early end leaves the count short and the result empty, so a
        // partial file is not taken for a whole one. An empty file skips the loop and gives an
        // empty text.
        while (done < bytes.size()) {
            ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (done == bytes.size()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

}  // namespace

LuaLoader::LuaLoader(std::function<binding::LuaState*()> currentState)
    : is64Platform(sizeof(void*) != 4), currentState_(std::move(currentState)) {
    Install(this);
}

void LuaLoader::AddSearchPath(const std::string& pattern) {
    // A pattern already in the list is not added again, so starting a second Lua state leaves the
    // list as it was.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), pattern) == searchPaths_.end())
        searchPaths_.push_back(pattern);
}

// The key is what the digest list is asked about, and where is the path shown to people. The
// refusal is stored under the script's own name, because Searched is asked by that name.
std::optional<std::string> LuaLoader::Confirmed(const std::string& name, const std::string& key,
                                                const std::string& where, std::string bytes) {
    if (core::TrustedDigests::Current()->Confirm(key, bytes)) return bytes;
    engine::Debug::LogError("script source refused, its digest is not confirmed: " + where);
    refusal_ = Refusal{name, where + " was found but refused: the trusted digest list does not confirm it (" +
                                 key + "), and a refused source ends the search"};
    return std::nullopt;
}

// The extension is dropped because the entries are patterns that may carry their own:
// "ui/main.lua" with the entry "x/?.lua" gives "x/ui/main.lua". Every question mark in an entry is
// replaced.
std::vector<std::string> LuaLoader::Candidates(const std::string& name) const {
    std::string base = EndsWith(name, ".lua") ? name.substr(0, name.size() - 4) : name;
    std::vector<std::string> candidates;
    for (const auto& entry : searchPaths_) {
        std::string candidate;
        for (char c : entry) {
            if (c == '?')
                candidate += base;
            else
                candidate += c;
        }
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::optional<std::string> LuaLoader::FindFile(const std::string& name) {
    if (name.empty()) return std::string();
    // A rooted name is returned without checking that the file exists, so it always has a value;
    // Searched relies on that.
    if (IsRooted(name)) return EndsWith(name, ".lua") ? name : name + ".lua";
    for (const std::string& candidate : Candidates(name))
        if (loadManager().FileExists(candidate, LoadSource::Auto)) return candidate;
    return std::nullopt;
}

// Chosen anew on each call, so a resource manager that appears later is picked up.
res::ILoadManager& LuaLoader::loadManager() {
    if (loadManager_) return *loadManager_;
    if (auto* resources = core::AppFacade::Instance()->resourceManager()) return resources->loadManager();
    return plainLoadManager_;
}

std::optional<LuaLoader::DownloadedPlace> LuaLoader::DownloadedCopy(const std::string& name) {
    binding::LuaState* state = currentState_ ? currentState_() : nullptr;
    if (!state || state->GlobalIsTrue("IsBattleTest")) return std::nullopt;
    const std::string& dataPath = LoadManagerUtils::dataPath();
    std::string file = EndsWith(name, ".lua") ? name : name + ".lua";
    if (IsRooted(file)) {
        std::string candidate = LoadManagerUtils::StandardizePath(file);
        // Relies on IsAllowedName having passed the name, so the path starts with the data folder
        // and a slash. With the folder "/d", "/d/lua/a.lua" is cut after 2 + 1 characters and
        // gives the key "lua/a.lua".
        std::string key = candidate.substr(LoadManagerUtils::StandardizePath(dataPath).size() + 1);
        return DownloadedPlace{std::move(candidate), std::move(key)};
    }
    std::string key = std::string(is64Platform ? "lua64/" : "lua/") + LoadManagerUtils::StandardizePath(file);
    return DownloadedPlace{dataPath + "/" + key, key};
}

std::optional<std::string> LuaLoader::ReadFile(const std::string& name) {
    // A refusal describes the last read only, so an old one must not explain a new failure.
    refusal_.reset();
    if (!IsAllowedName(name)) {
        const std::string shown = name.substr(0, name.find('\0'));
        engine::Debug::LogError("script name refused: " + shown);
        refusal_ = Refusal{name, "the name " + shown +
                                     " is refused (a \"..\" segment, a NUL, or a rooted path outside the "
                                     "data folder)"};
        return std::nullopt;
    }
    const std::string& dataPath = LoadManagerUtils::dataPath();

    // 1. The downloaded copy, found by name alone.
    if (auto copy = DownloadedCopy(name)) {
        // A missing copy falls through to the next place, but one that was read decides the
        // result, confirmed or not.
        if (auto bytes = ReadRegularFile(copy->file))
            return Confirmed(name, copy->key, copy->file, std::move(*bytes));
    }

    // 2. Resolve on the search list.
    std::optional<std::string> found = FindFile(name);
    if (!found || found->empty()) return std::nullopt;

    // 3. A loose copy under the data folder's Lua root for the resolved path.
    std::string loose = dataPath + "/" + LoadManagerUtils::luaRootPath() + "/" + *found;
    // A rooted path is already complete and cannot be placed under the Lua root, so it goes
    // straight to the load manager.
    if (!IsRooted(*found)) {
        if (auto bytes = ReadRegularFile(loose))
            return Confirmed(
                name, LoadManagerUtils::luaRootPath() + "/" + LoadManagerUtils::StandardizePath(*found),
                loose, std::move(*bytes));
    }

    // 4. The load manager: containers (and the data folder) need confirmation, the package does not.
    res::ILoadManager& lm = loadManager();
    if (!lm.FileExists(*found, LoadSource::Auto)) return std::nullopt;
    // Loading with Auto does not say where the bytes came from, so the data source is asked
    // separately to decide whether confirmation is needed.
    bool fromData = lm.FileExists(*found, LoadSource::Data);
    auto bytes = lm.LoadData(*found, LoadSource::Auto);
    if (!bytes) return std::nullopt;
    if (fromData) return Confirmed(name, LoadManagerUtils::StandardizePath(*found), *found, ToText(*bytes));
    return ToText(*bytes);
}

std::string LuaLoader::Searched(const std::string& name) {
    if (refusal_ && refusal_->name == name) return refusal_->why;
    std::string text = "searched, in order:";
    if (auto copy = DownloadedCopy(name)) text += " the downloaded copy " + copy->file + ", then";
    std::vector<std::string> candidates;
    if (IsRooted(name))
        candidates.push_back(*FindFile(name));
    else
        candidates = Candidates(name);
    if (candidates.empty()) return text + " no search entry (the search list is empty)";
    for (std::size_t i = 0; i < candidates.size(); ++i) text += (i ? ", " : " ") + candidates[i];
    // One candidate reads "a, first in ...", two read "a, b, each first in ...".
    return text + (candidates.size() == 1 ? "," : ", each") + " first in " +
           loadManager().DescribeDataSource() + ", then in the package folder " +
           LoadManagerUtils::packagePath() + " (paths in lower case)";
}

}  // namespace frame
