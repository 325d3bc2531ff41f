/*
 * Unpacks a zip archive, read from a stream or from memory, into a folder under size caps, and can
 * compare the result with the digests the package carries. The public forms wrap their input in a
 * libzip source and hand it to Unpack, which checks the declared sizes first and then writes entry
 * by entry, reporting progress after each. The names Unpack collects feed CheckManifest, so that
 * check has to follow a finished unpack. The job forms run the same code on a thread manager's
 * job. A stop request is not an error: the work just returns early.
 */
#include "resources/lua_unzip_helper.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "core/app_facade.h"
#include "core/thread_manager.h"
#include "engine/log.h"
#include "resources/md5_helper.h"
#include "resources/res_events.h"

namespace res {

namespace fs = std::filesystem;

namespace {

// Guards g_limits, which jobs read through Limits() while another thread may be in SetLimits.
std::mutex g_limitsMutex;
UnzipLimits g_limits;

// ---- libzip source over a seekable std::istream ----

struct StreamSource {
    // Borrowed, like the whole struct: libzip holds a bare pointer to it, so stream and state must
    // both outlive the archive opened over them.
    std::istream* in;
    zip_uint64_t size = 0;
    // The read position libzip believes in. It is kept apart from the stream's own position, which
    // is set from it before each read.
    zip_uint64_t pos = 0;
    zip_error_t error;
};

// Serves libzip's requests against a StreamSource. Failures are recorded in the state's error and
// answered with -1; libzip then fetches the details through ZIP_SOURCE_ERROR.
zip_int64_t StreamSourceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<StreamSource*>(userdata);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->pos = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            if (len == 0 || s->pos >= s->size) return 0;
            // An earlier read may have left eof or fail bits set, and a failed stream refuses
            // further reads, so the state is cleared before the seek.
            s->in->clear();
            s->in->seekg(static_cast<std::streamoff>(s->pos));
            // Clamped to what is left: with size 1000, pos 900 and len 512 only 100 bytes are
            // asked for.
            auto want = static_cast<std::streamsize>(std::min<zip_uint64_t>(len, s->size - s->pos));
            s->in->read(static_cast<char*>(data), want);
            auto got = s->in->gcount();
            // The clamp above means bytes should still be there, so getting none is a read error
            // and not the end of the data. A short read is fine; libzip asks again from the
            // advanced pos.
            if (got <= 0 && want > 0) {
                zip_error_set(&s->error, ZIP_ER_READ, EIO);
                return -1;
            }
            s->pos += static_cast<zip_uint64_t>(got);
            return got;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = s->size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        // Nothing to release, since the caller of StreamZipSource owns both the state and the
        // stream.
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SEEK: {
            // Handles offsets relative to the start, the current position or the end, and fills
            // the error when the target falls outside 0 to size.
            zip_int64_t to = zip_source_seek_compute_offset(s->pos, s->size, data, len, &s->error);
            if (to < 0) return -1;
            s->pos = static_cast<zip_uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(s->pos);
        // The bitmap lists no write commands, which makes this a seekable, read-only source. The
        // argument list has to end with -1.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// Discarding closes the archive without writing anything back, and releases the source that the
// archive took over.
struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Closes the descriptor when an exception or a stop leaves the copy loop early. The normal path
// takes fd out first in order to see the result of close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the archive over source (which it then owns, also on failure).
Archive OpenArchive(zip_source_t* source) {
    zip_error_t error;
    zip_error_init(&error);
    // ZIP_CHECKCONS asks libzip for stricter consistency checks on the archive and fails the open
    // when they do not hold.
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!za) {
        // The text belongs to the error object, so it is copied before zip_error_fini releases it.
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        // A failed open leaves the source with the caller, so it is freed here. After a successful
        // open the archive owns it, and freeing it as well would be a double free.
        zip_source_free(source);
        throw UnzipError("cannot read the package: " + text);
    }
    zip_error_fini(&error);
    return Archive(za);
}

// Joins with exactly one added slash where needed: "out" and "out/" with "a.txt" both give
// "out/a.txt". An empty folder gives the name alone.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The folder's real location, made absolute, for containment checks.
fs::path RealFolder(const std::string& folder) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(folder), ec);
    if (ec) throw UnzipError("cannot resolve the release folder " + folder + ": " + ec.message());
    return real;
}

// Compares whole path components, not characters: "/data/rel" does not contain "/data/release/x",
// though it is a text prefix of it. Both paths must already be resolved, because ".." and links
// are not interpreted here.
bool IsInside(const fs::path& folder, const fs::path& path) {
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end();
}

// Creates the entry's folder and makes sure that, links resolved, it still lies in the release folder.
void MakeContainedFolder(const fs::path& realRelease, const fs::path& folder, const std::string& name) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw UnzipError("cannot create the folder of entry " + name + ": " + ec.message());
    // Resolved only after creation, because canonical needs an existing path. This catches a link
    // already lying in the release folder, which the textual test of the name cannot see.
    fs::path real = fs::canonical(folder, ec);
    if (ec || !IsInside(realRelease, real))
        throw UnzipError("refused package entry outside the release folder: " + name);
}

std::string Md5OfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UnzipError("cannot read " + path);
    return MD5Helper::ComputeMD5(in);
}

// Folds ASCII letters only, independent of the locale, which is enough for hexadecimal digests.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// What one unpack did: the names of the entries that it wrote.
struct UnpackResult {
    // Names with "/" separators, each added once its file has been completely written and closed.
    // Folder entries are left out.
    std::vector<std::string> fileEntries;
    bool stopped = false;
};

// Free bytes of the file system holding folder, for an unprivileged writer.
std::uint64_t FreeBytes(const std::string& folder) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0)
        throw UnzipError("cannot read the free space of " + folder + ": " + std::strerror(errno));
    // Widened before multiplying so that the product is formed in 64 bits: 1000 blocks of 4096
    // bytes give 4,096,000.
    return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

// Judges the package by its directory alone, before any file is written. The caller guarantees a
// positive count, so the cast to unsigned keeps its value, and an existing releasePath, which
// FreeBytes needs.
void CheckDeclaredSizes(zip_t* za, zip_int64_t count, const UnzipLimits& limits, const std::string& releasePath) {
    if (static_cast<std::uint64_t>(count) > limits.maxEntries)
        throw UnzipError("package has " + std::to_string(count) + " entries, more than the limit of " +
                         std::to_string(limits.maxEntries));
    std::uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0)
            throw UnzipError(std::string("cannot read the package: ") + zip_strerror(za));
        const char* name = (st.valid & ZIP_STAT_NAME) ? st.name : "";
        // A size that is not given counts as 0 here. Unpack applies the same rule, so such an
        // entry fails there as soon as it yields a byte.
        std::uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        std::uint64_t comp = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        // With the default limits, 2,097,152 bytes packed into 10,000 give 209 and are refused,
        // while an entry of up to 1 MiB is not tested at all. The division drops fractions, so
        // 100.9 still passes a limit of 100. Taking at least 1 for the compressed size avoids
        // dividing by zero.
        if (size > limits.ratioFromBytes && size / std::max<std::uint64_t>(comp, 1) > limits.maxRatio)
            throw UnzipError(std::string("package entry inflates beyond the ratio limit: ") + name);
        total += size;
        if (total > limits.maxTotalBytes)
            throw UnzipError("package unpacks to more than the limit of " +
                             std::to_string(limits.maxTotalBytes) + " bytes");
    }
    const std::uint64_t free = FreeBytes(releasePath);
    // The values are unsigned, so the comparison keeps the subtraction from wrapping around when
    // less than the reserve is free. With 100 MiB free and a reserve of 64 MiB, 36 MiB are usable.
    // Space held by files about to be replaced is not credited.
    const std::uint64_t usable = free > limits.freeSpaceReserve ? free - limits.freeSpaceReserve : 0;
    if (total > usable)
        throw UnzipError("package unpacks to " + std::to_string(total) + " bytes, more than the " +
                         std::to_string(usable) + " bytes free in " + releasePath);
}

// Takes ownership of source on every path. Entries are handled in archive order, and an exception
// leaves the files finished so far in place.
UnpackResult Unpack(zip_source_t* source, const std::string& releasePath,
                    const LuaUnzipHelper::ProgressCallBack& progressCallBack,
                    const LuaUnzipHelper::EntryCallBack& onUnzip, const std::stop_token& stop) {
    UnpackResult result;
    std::error_code ec;
    fs::create_directories(releasePath, ec);
    if (ec) {
        // OpenArchive has not taken the source over yet, so this exit has to free it itself.
        zip_source_free(source);
        throw UnzipError("cannot create the release folder " + releasePath + ": " + ec.message());
    }
    Archive za = OpenArchive(source);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    // An empty archive ends here without any callback or event, and with no entry names.
    if (count <= 0) return result;
    // One copy for the whole run, so a SetLimits call in the meantime affects only later unpacks.
    const UnzipLimits limits = LuaUnzipHelper::Limits();
    CheckDeclaredSizes(za.get(), count, limits, releasePath);
    const fs::path realRelease = RealFolder(releasePath);

    std::vector<char> buffer(LuaUnzipHelper::kCopyBufferSize);
    std::uint64_t totalWritten = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (stop.stop_requested()) {
            result.stopped = true;
            return result;
        }
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
        if (!rawName) throw UnzipError(std::string("cannot read the package: ") + zip_strerror(za.get()));
        std::string name = rawName;
        // Must come before the name check, which refuses backslashes: "cfg\a.txt" becomes
        // "cfg/a.txt" and passes. The error message below still quotes the raw name.
        std::replace(name.begin(), name.end(), '\\', '/');
        const bool isFolder = name.empty() || name.back() == '/';
        if (!name.empty() && !LuaUnzipHelper::IsContainedEntryName(name))
            throw UnzipError(std::string("refused package entry outside the release folder: ") + rawName);
        const std::string path = JoinPath(releasePath, name);

        // Folder entries write nothing and only count towards progress; a folder is created when a
        // file inside it needs it.
        if (!isFolder) {
            zip_stat_t st;
            if (zip_stat_index(za.get(), index, 0, &st) != 0)
                throw UnzipError(std::string("cannot read the package: ") + zip_strerror(za.get()));
            const std::uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
            MakeContainedFolder(realRelease, fs::path(path).parent_path(), name);
            // Remove what is there (a file or a link, never followed) and create the file afresh.
            if (::unlink(path.c_str()) != 0 && errno != ENOENT)
                throw UnzipError("cannot replace " + path + ": " + std::strerror(errno));
            Entry entry(zip_fopen_index(za.get(), index, 0));
            if (!entry) throw UnzipError("cannot read package entry " + name + ": " + zip_strerror(za.get()));
            Fd out;
            // O_EXCL makes the open fail if something has reappeared at the path since the unlink,
            // and O_NOFOLLOW rejects a link in the last component. O_CLOEXEC keeps the descriptor
            // out of programs started meanwhile.
            out.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (out.fd < 0) throw UnzipError("cannot create " + path + ": " + std::strerror(errno));
            std::uint64_t written = 0;
            for (;;) {
                // Tested for each buffer as well as for each entry, so a large file does not delay
                // a stop. The unfinished entry is not listed in the result.
                if (stop.stop_requested()) {
                    result.stopped = true;
                    return result;
                }
                zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
                if (got < 0)
                    throw UnzipError("cannot read package entry " + name + ": " +
                                     zip_file_strerror(entry.get()));
                if (got == 0) break;
                written += static_cast<std::uint64_t>(got);
                totalWritten += static_cast<std::uint64_t>(got);
                // Tested before the write, so surplus bytes never reach the disk. An entry
                // declaring 15,000 bytes arrives as 10,240 and 4,760, then 0 ends the loop with
                // both counts equal.
                if (written > declared) throw UnzipError("package entry is longer than it declares: " + name);
                if (totalWritten > limits.maxTotalBytes)
                    throw UnzipError("package unpacks to more than the limit of " +
                                     std::to_string(limits.maxTotalBytes) + " bytes");
                const char* p = buffer.data();
                auto left = static_cast<std::size_t>(got);
                while (left > 0) {
                    // write may accept only part of the data, so the loop advances by what was
                    // taken. After an interrupting signal it retries with the same pointer and
                    // length.
                    ssize_t n = ::write(out.fd, p, left);
                    if (n < 0) {
                        if (errno == EINTR) continue;
                        throw UnzipError("cannot write " + path + ": " + std::strerror(errno));
                    }
                    p += n;
                    left -= static_cast<std::size_t>(n);
                }
            }
            if (written != declared) throw UnzipError("package entry is shorter than it declares: " + name);
            // Taken out of the guard first, so its destructor cannot close the same number again.
            // Some file systems report a failed write only at close, hence the check before the
            // entry is listed.
            int fd = out.fd;
            out.fd = -1;
            if (::close(fd) != 0) throw UnzipError("cannot write " + path + ": " + std::strerror(errno));
            result.fileEntries.push_back(name);
        }
        if (onUnzip) onUnzip(path);
        // Counts entries, not bytes: after the third of four it is 0.75, and the last entry gives
        // exactly 1.
        const float progress = static_cast<float>(i + 1) / static_cast<float>(count);
        if (progressCallBack) progressCallBack(progress);
        RaiseEvent(kUnzipProgressEvent, progress);
    }
    return result;
}

zip_source_t* StreamZipSource(StreamSource& state) {
    // The size is measured over the whole stream, wherever its position was. Old error bits would
    // make the seeks fail, so they are cleared first.
    state.in->clear();
    state.in->seekg(0, std::ios::end);
    auto end = state.in->tellg();
    state.in->seekg(0, std::ios::beg);
    if (end < 0 || !*state.in) throw UnzipError("cannot read the package: the stream cannot seek");
    state.size = static_cast<zip_uint64_t>(end);
    zip_error_t error;
    zip_error_init(&error);
    // The source keeps the address of state, which must therefore stay in place until the archive
    // is closed.
    zip_source_t* source = zip_source_function_create(StreamSourceCallback, &state, &error);
    zip_error_fini(&error);
    if (!source) throw UnzipError("cannot read the package");
    return source;
}

zip_source_t* BufferZipSource(std::span<const std::uint8_t> bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It does not copy it either, so the bytes must
    // stay alive and unchanged until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (!source) throw UnzipError("cannot read the package");
    return source;
}

}  // namespace

UnzipLimits UnzipLimits::FromSettings(const nlohmann::json& settings) {
    UnzipLimits limits;
    auto read = [&](const char* key, std::uint64_t& field) {
        // Settings that are not a JSON object leave all the defaults in place.
        if (!settings.is_object() || !settings.contains(key)) return;
        const auto& v = settings.at(key);
        // Fractions, strings and null are refused along with negative numbers, while 0 is
        // accepted. Reading as signed also turns values of 2^63 and above negative, so they are
        // refused too.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0)
            throw std::invalid_argument(std::string("setting ") + key + " must be a count");
        field = v.get<std::uint64_t>();
    };
    read(kMaxEntriesKey, limits.maxEntries);
    read(kMaxTotalBytesKey, limits.maxTotalBytes);
    read(kMaxRatioKey, limits.maxRatio);
    read(kRatioFromBytesKey, limits.ratioFromBytes);
    read(kFreeSpaceReserveKey, limits.freeSpaceReserve);
    return limits;
}

void LuaUnzipHelper::SetLimits(const UnzipLimits& limits) {
    std::lock_guard lock(g_limitsMutex);
    g_limits = limits;
}

// Returns a copy made under the lock, so the caller can go on using it without holding the mutex.
UnzipLimits LuaUnzipHelper::Limits() {
    std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

// A test of the text alone; links on disk are left to MakeContainedFolder. Unpack and
// CheckManifest both rely on it, after turning backslashes into slashes.
bool LuaUnzipHelper::IsContainedEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // A NUL would cut the name short in the C calls, so the path opened would differ from the one
    // checked.
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string_view segment(name.data() + start, end - start);
        // Only whole segments count: "a/../b" is refused, "..a/b" passes. Empty segments, as in
        // "a//b" or after the trailing slash of "a/", are allowed.
        if (segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

void LuaUnzipHelper::StartUnzipJobSync(std::istream& zipContent, const std::string& releasePath,
                                       const ProgressCallBack& progressCallBack, const EntryCallBack& onUnzip,
                                       std::stop_token stop) {
    // Jobs reach this code off the main thread, so the functions that start them make this call
    // beforehand.
    if (engine::Logger::OnMainThread()) EnsureEventRoute();
    StreamSource state{&zipContent};
    zip_error_init(&state.error);
    struct ErrorFini {
        zip_error_t* e;
        ~ErrorFini() { zip_error_fini(e); }
    } fini{&state.error};
    Unpack(StreamZipSource(state), releasePath, progressCallBack, onUnzip, stop);
}

void LuaUnzipHelper::StartUnzipJobSync(std::span<const std::uint8_t> zipContent,
                                       const std::string& releasePath,
                                       const ProgressCallBack& progressCallBack, const EntryCallBack& onUnzip,
                                       std::stop_token stop) {
    if (engine::Logger::OnMainThread()) EnsureEventRoute();
    Unpack(BufferZipSource(zipContent), releasePath, progressCallBack, onUnzip, stop);
}

// Stops at the first missing or differing file. An empty array passes without raising an event.
void LuaUnzipHelper::CheckManifest(const std::string& releasePath,
                                   const std::vector<std::string>& packageEntries, std::stop_token stop) {
    const std::string manifestPath = JoinPath(releasePath, kManifestName);
    // Only a manifest that came with this package vouches for it; one left from before does not.
    if (std::find(packageEntries.begin(), packageEntries.end(), kManifestName) == packageEntries.end())
        throw UnzipError("config data lost " + manifestPath);
    std::ifstream in(manifestPath, std::ios::binary);
    if (!in) throw UnzipError("config data lost " + manifestPath);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions switched off, bad JSON yields a discarded value, which is then reported as
    // UnzipError like the other failures.
    nlohmann::json manifest = nlohmann::json::parse(text.str(), nullptr, false);
    if (manifest.is_discarded() || !manifest.is_array())
        throw UnzipError("malformed digest manifest " + manifestPath);
    const std::size_t n = manifest.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (stop.stop_requested()) return;
        const auto& item = manifest[i];
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("md5") || !item["md5"].is_string())
            throw UnzipError("malformed digest manifest " + manifestPath + ": entry " + std::to_string(i));
        std::string name = item["name"].get<std::string>();
        const std::string expected = item["md5"].get<std::string>();
        std::replace(name.begin(), name.end(), '\\', '/');
        const std::string path = JoinPath(releasePath, name);
        // A name that would lead outside the folder counts as a file that is not there.
        std::error_code ec;
        // The error_code form answers false for a missing file instead of throwing, so both cases
        // end in the same message.
        if (!IsContainedEntryName(name) || !fs::is_regular_file(path, ec))
            throw UnzipError("config data lost " + path);
        const std::string actual = Lower(Md5OfFile(path));
        // Both sides are lowered, so a manifest may spell its digests in either case.
        if (actual != Lower(expected))
            throw UnzipError("config data Md5 error " + item["name"].get<std::string>() + actual + " " +
                             expected);
        RaiseEvent(kCheckManifestProgressEvent, static_cast<float>(i + 1) / static_cast<float>(n));
    }
}

void LuaUnzipHelper::UnzipAndCheck(std::span<const std::uint8_t> zipContent, const std::string& releasePath,
                                   const ProgressCallBack& progressCallBack, std::stop_token stop) {
    UnpackResult result = Unpack(BufferZipSource(zipContent), releasePath, progressCallBack, nullptr, stop);
    // A stopped unpack leaves files out, which the manifest check would report as lost. The second
    // test covers a stop that arrives after the last entry. An empty package does go on to the
    // check and fails there, as it carries no manifest.
    if (result.stopped || stop.stop_requested()) return;
    CheckManifest(releasePath, result.fileEntries, stop);
}

std::shared_ptr<core::ThreadJob> LuaUnzipHelper::StartUnzipJob(core::ThreadManager& manager,
                                                               std::shared_ptr<std::istream> content,
                                                               const std::string& releasePath,
                                                               ProgressCallBack progressCallBack) {
    EnsureEventRoute();
    std::error_code ec;
    // The folder is created and cleared on the calling thread before the job is queued, so an
    // error here reaches the caller directly and not through the job.
    fs::create_directories(releasePath, ec);
    if (ec) throw UnzipError("cannot create the release folder " + releasePath + ": " + ec.message());
    // Files left directly in the folder by an earlier run go; subfolders stay.
    for (auto& entry : fs::directory_iterator(releasePath)) {
        // is_directory follows links, so a link to a folder needs the second test. It counts as a
        // file, and remove deletes the link itself, not its target.
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) continue;
        const std::string file = entry.path().string();
        engine::Debug::Log(releasePath + " Delete Remain File: " + file);
        fs::remove(entry.path(), ec);
    }
    // The job owns its copies, as the caller's arguments may be gone when it runs. The shared
    // stream is repositioned by the job, so nobody else should use it until the job ends.
    return manager.SetJob([content = std::move(content), releasePath,
                           progress = std::move(progressCallBack)](std::stop_token stop) {
        StartUnzipJobSync(*content, releasePath, progress, nullptr, stop);
    });
}

std::shared_ptr<core::ThreadJob> LuaUnzipHelper::StartUnzipThreadJob(core::ThreadManager& manager,
                                                                     std::vector<std::uint8_t> zipContent,
                                                                     const std::string& releasePath,
                                                                     ProgressCallBack progressCallBack) {
    EnsureEventRoute();
    // The bytes move into the job because the zip source only points at them. Unlike the stream
    // form, this one does not clear the folder first.
    return manager.SetJob([bytes = std::move(zipContent), releasePath,
                           progress = std::move(progressCallBack)](std::stop_token stop) {
        UnzipAndCheck(bytes, releasePath, progress, stop);
    });
}

core::ThreadManager& ApplicationThreadManager() {
    auto* manager = core::AppFacade::Instance()->threadManager();
    if (!manager) throw std::runtime_error("no ThreadManager is registered");
    return *manager;
}

std::shared_ptr<core::ThreadJob> LuaUnzipHelper::StartUnzipJob(std::shared_ptr<std::istream> content,
                                                               const std::string& releasePath,
                                                               ProgressCallBack progressCallBack) {
    // The manager is looked up before the other overload runs, so when none is registered the
    // release folder has not been touched.
    return StartUnzipJob(ApplicationThreadManager(), std::move(content), releasePath,
                         std::move(progressCallBack));
}

std::shared_ptr<core::ThreadJob> LuaUnzipHelper::StartUnzipThreadJob(std::vector<std::uint8_t> zipContent,
                                                                     const std::string& releasePath,
                                                                     ProgressCallBack progressCallBack) {
    return StartUnzipThreadJob(ApplicationThreadManager(), std::move(zipContent), releasePath,
                               std::move(progressCallBack));
}

}  // namespace res
