/*
 * Packs, splits and patches container files through plain descriptors with positioned reads and
 * writes, and reports trouble as std::runtime_error. A container is a data area, then an index,
 * then 8 bytes giving the index position, so work on one starts from its end. Packing copies the
 * used slots into a second file and renames it over the first. Splitting cuts a container into
 * chunk files and combining writes them back, a step that patch jobs share. The container's lock
 * is taken before the file is opened, except where a caller hands in an open stream.
 */
#include "resources/vfs/container_maintenance.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/thread_manager.h"
#include "engine/application.h"
#include "engine/log.h"
#include "resources/load_manager_utils.h"
#include "resources/lua_unzip_helper.h"
#include "resources/res_events.h"
#include "resources/vfs/container_lock.h"

namespace res {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyBufferSize = 10240;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what);
}
// Reads errno, so it must come right after the failed call, before anything that could change the
// value.
[[noreturn]] void FailErrno(const std::string& what) {
    Fail(what + ": " + std::strerror(errno));
}

// Owns one descriptor and closes it on every way out, ignoring errors. Code that must notice a
// failed close calls close itself and sets fd to -1, since a second close could hit a number that
// has been handed out again.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::int64_t FileLength(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) FailErrno("cannot read " + path);
    return st.st_size;
}

// Loops because pread may deliver less than asked: a 10-byte read that gets 6 goes on with 4 bytes
// at offset + 6. A signal only causes a retry, and end of file is an error because the caller
// counts on size bytes. A size of 0 reads nothing.
void ReadExactly(int fd, std::uint8_t* out, std::size_t size, std::int64_t offset, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailErrno("cannot read " + path);
        if (n == 0) Fail("unexpected end of " + path);
        out += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
}

// Works like ReadExactly, with the position given per call, so the order of writes is free.
// Writing past the end extends the file, and a gap reads as zeros until it is filled.
void WriteExactly(int fd, const std::uint8_t* data, std::size_t size, std::int64_t offset,
                  const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) FailErrno("cannot write " + path);
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
}

ByteArray ReadWhole(const std::string& path, std::int64_t maxBytes) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) FailErrno("cannot open " + path);
    const std::int64_t length = FileLength(f.fd, path);
    if (length > maxBytes) Fail("chunk file too large: " + path);
    ByteArray bytes(static_cast<std::size_t>(length));
    ReadExactly(f.fd, bytes.data(), bytes.size(), 0, path);
    return bytes;
}

void WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
    Fd f(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (f.fd < 0) FailErrno("cannot create " + path);
    WriteExactly(f.fd, data, size, 0, path);
    if (::close(f.fd) != 0) {
        f.fd = -1;
        FailErrno("cannot write " + path);
    }
    f.fd = -1;
}

// The file's length and the index position its trailer holds, which must lie inside the file.
struct Trailer {
    std::int64_t length = 0;
    std::int64_t indexOffset = 0;
};

Trailer ReadTrailer(int fd, const std::string& path) {
    Trailer t;
    t.length = FileLength(fd, path);
    if (t.length < 8) Fail("damaged container " + path + ": too short");
    std::uint8_t word[8];
    ReadExactly(fd, word, 8, t.length - 8, path);
    t.indexOffset = GetInt64BE(word);
    if (t.indexOffset < 0 || t.indexOffset > t.length - 8)
        Fail("damaged container " + path + ": index position outside the file");
    return t;
}

// The index of a container read strictly: every record the count announces, within the rules, or
// an error. The ordinary reader stops quietly at damage, which would make packing drop records.
struct StrictIndex {
    std::int64_t indexOffset = 0;
    std::vector<FileEntry> records;
};

StrictIndex ReadStrictIndex(const std::string& path) {
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0) FailErrno("cannot open container " + path);
    StrictIndex index;
    const Trailer trailer = ReadTrailer(f.fd, path);
    index.indexOffset = trailer.indexOffset;
    // The index needs at least 4 bytes for its count and 8 for the trailer: in a 100-byte file it
    // may start at 88 at the latest.
    if (index.indexOffset > trailer.length - 12)
        Fail("damaged container " + path + ": no room for the index");
    std::uint8_t word[4];
    std::int64_t announced = 0;
    ReadExactly(f.fd, word, 4, index.indexOffset, path);
    announced = std::max<std::int32_t>(GetInt32BE(word), 0);

    std::int64_t ignored = 0;
    VirtualFileSystem::ReadIndex(
        path, [&](FileEntry&& e) { index.records.push_back(std::move(e)); }, ignored);
    // A short count is the only sign of damage ReadIndex gives here, as no damage argument is
    // passed.
    if (static_cast<std::int64_t>(index.records.size()) != announced)
        Fail("damaged container " + path + ": " + std::to_string(index.records.size()) + " of " +
             std::to_string(announced) + " index records readable");
    std::set<std::string> paths;
    for (const auto& e : index.records)
        if (e.state == FileEntryState::Occupied && !paths.insert(e.filePath).second)
            Fail("damaged container " + path + ": path listed twice: " + e.filePath);
    return index;
}

// Nine digits at most keep std::stoll far from overflow, and the digit test shuts out signs and
// blanks, which std::stoll would accept. Leading zeros pass, so "007" means 7.
bool IsDecimal(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Writes one chunk; the caller holds the container's lock exclusively.
void CombineChunk(ContainerFileStream& stream, const std::string& chunkPath) {
    const fs::path chunk(chunkPath);
    const std::string extension = chunk.extension().string();
    if (extension == VirtualFileSystem::IDX) {
        const ByteArray bytes = ReadWhole(chunkPath, std::numeric_limits<std::int32_t>::max());
        if (bytes.size() < 12) Fail("index chunk too short: " + chunkPath);
        const std::int64_t q = GetInt64BE(bytes.data() + bytes.size() - 8);
        if (q < 0 || q > kMaxChunkCount * VirtualFileSystem::CHUNK_SIZE)
            Fail("index chunk points outside the container: " + chunkPath);
        WriteExactly(stream.fd(), bytes.data(), bytes.size(), q, stream.path());
        // Readers find the index through the file's last 8 bytes, so the file must end with this
        // chunk; the tail of a longer old file would otherwise be taken for the trailer. A
        // 112-byte chunk whose trailer says 5000 is written at 5000 and leaves a file of 5112
        // bytes.
        if (::ftruncate(stream.fd(), q + static_cast<std::int64_t>(bytes.size())) != 0)
            FailErrno("cannot set the length of " + stream.path());
    } else if (extension == VirtualFileSystem::PART) {
        const std::string stem = chunk.stem().string();
        // "3.part" lands at 3 x 1048576 = 3145728; with kMaxChunkCount at 6001 the highest name is
        // 6000. The digits are checked first, so std::stoll cannot throw.
        if (!IsDecimal(stem) || std::stoll(stem) >= kMaxChunkCount) Fail("not a chunk number: " + chunkPath);
        // A longer file would run over the start of the next chunk's range. Cutting the container
        // to its final length is left to the index chunk.
        const ByteArray bytes = ReadWhole(chunkPath, VirtualFileSystem::CHUNK_SIZE);
        WriteExactly(stream.fd(), bytes.data(), bytes.size(),
                     std::stoll(stem) * VirtualFileSystem::CHUNK_SIZE, stream.path());
    }
}

// Makes a rename last through a power loss by flushing the folder entry. Failures are ignored,
// since the file is already in place under its new name.
void SyncFolderOf(const std::string& path) {
    Fd dir(::open(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path().c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

std::mutex g_patchMutex;  // patch jobs share the "tmp" folder: one at a time

}  // namespace

ContainerFileStream::ContainerFileStream(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) FailErrno("cannot open container " + path);
}

ContainerFileStream::~ContainerFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

void ContainerFileStream::Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    // Cleared before anything can fail, so after a throw neither the destructor nor a second Close
    // touches the descriptor again.
    fd_ = -1;
    const bool synced = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced) FailErrno("cannot write " + path_);
}

void Defragmentation(VirtualFileSystem& vfs) {
    const std::string path = vfs.fileSystemPath();
    if (path.empty()) Fail("the container was not loaded");
    {
        ContainerWriteLock lock(path);
        const StrictIndex index = ReadStrictIndex(path);
        Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0) FailErrno("cannot open container " + path);
        // In the same folder, hence on the same file system, which rename needs to replace the
        // file in one step.
        const std::string packedPath = path + ".packing";
        Fd out(::open(packedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (out.fd < 0) FailErrno("cannot create " + packedPath);
        // Until the rename the original is only read, so a failure just removes the unfinished
        // copy and passes the error on.
        try {
            std::vector<std::uint8_t> buffer(kCopyBufferSize);
            std::vector<FileEntry> kept;
            std::int64_t end = 0;
            for (const FileEntry& record : index.records) {
                if (record.state == FileEntryState::Unoccupy) continue;
                // Copies the whole slot, padding included, in pieces: 25000 bytes go as 10240,
                // 10240 and 4520. An empty slot copies nothing but keeps its record.
                for (std::int64_t done = 0; done < record.fileEntryLength;) {
                    const auto piece = static_cast<std::size_t>(
                        std::min<std::int64_t>(kCopyBufferSize, record.fileEntryLength - done));
                    ReadExactly(in.fd, buffer.data(), piece, record.offset + done, path);
                    WriteExactly(out.fd, buffer.data(), piece, end + done, packedPath);
                    done += static_cast<std::int64_t>(piece);
                }
                kept.push_back(record);
                // end is where the next kept slot goes. With a used slot of 100 bytes, a free one
                // of 50 and a used one of 30, the last moves from 150 to 100 and end becomes 130.
                kept.back().offset = end;
                end += record.fileEntryLength;
            }
            // Lays out the index as BuildContainer does: the record count, each record behind its
            // byte count, then the index position, which is the end of the data.
            ByteArray tail;
            PutInt32BE(tail, static_cast<std::int32_t>(kept.size()));
            for (const FileEntry& record : kept) {
                const ByteArray bytes = record.Serialize();
                PutInt32BE(tail, static_cast<std::int32_t>(bytes.size()));
                tail.insert(tail.end(), bytes.begin(), bytes.end());
            }
            PutInt64BE(tail, end);
            WriteExactly(out.fd, tail.data(), tail.size(), end, packedPath);
            // The content must reach the disk before the rename, or a power loss could leave the
            // container's name on an incomplete file.
            if (::fsync(out.fd) != 0) FailErrno("cannot write " + packedPath);
            const int fd = out.fd;
            out.fd = -1;
            if (::close(fd) != 0) FailErrno("cannot write " + packedPath);
            if (::rename(packedPath.c_str(), path.c_str()) != 0) FailErrno("cannot replace " + path);
            SyncFolderOf(path);
        } catch (...) {
            ::unlink(packedPath.c_str());
            throw;
        }
        vfs.allNodes.clear();
        vfs.fileEntryDict.clear();
        vfs.Load(path);
    }  // the load managers re-read the packed index here, before the lock is released
}

std::vector<std::string> SplitVFSToChunks(const std::string& vfsFilePath, const std::string& outputPath) {
    std::error_code ec;
    if (outputPath.empty()) Fail("no output folder for the chunks");
    // Resolves links and ".." first, so the checks below compare real locations; the folder is
    // deleted with all its content later on.
    const fs::path out = fs::weakly_canonical(fs::absolute(outputPath), ec);
    if (ec || out == out.root_path()) Fail("refused output folder " + outputPath);
    const fs::path container = fs::weakly_canonical(fs::absolute(vfsFilePath), ec);
    if (ec) Fail("cannot resolve " + vfsFilePath);
    {
        // Compares the paths part by part. If out runs out first, the container lies below it, as
        // /data/game/main.vq5 does below /data/game, and emptying the folder would delete it.
        auto [o, c] = std::mismatch(out.begin(), out.end(), container.begin(), container.end());
        if (o == out.end()) Fail("refused output folder " + outputPath + ": it holds the container");
    }

    auto lock = ContainerLock::For(vfsFilePath);
    std::shared_lock shared(*lock);
    Fd in(::open(vfsFilePath.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) FailErrno("cannot open container " + vfsFilePath);
    // Read and checked before the output folder is emptied, so a bad container costs no earlier
    // chunks.
    const auto [length, p] = ReadTrailer(in.fd, vfsFilePath);
    // Rounds up: 2500000 data bytes make 3 chunks, the last of 402848 bytes. An empty data area
    // makes none, and just the index chunk is written.
    const std::int64_t chunks = (p + VirtualFileSystem::CHUNK_SIZE - 1) / VirtualFileSystem::CHUNK_SIZE;
    if (chunks > kMaxChunkCount) {
        const std::string name = std::to_string(kMaxChunkCount - 1) + VirtualFileSystem::PART;
        engine::Debug::Log("[fileIdx Error] " + name + " " +
                           std::to_string(kMaxChunkCount * VirtualFileSystem::CHUNK_SIZE) + " " +
                           std::to_string(p) + " " + std::to_string(VirtualFileSystem::CHUNK_SIZE) + " " +
                           (fs::path(outputPath) / name).string());
        Fail("container " + vfsFilePath + " holds more than " + std::to_string(kMaxChunkCount) + " chunks");
    }

    fs::remove_all(outputPath, ec);
    fs::create_directories(outputPath, ec);
    if (ec) Fail("cannot create " + outputPath + ": " + ec.message());
    std::vector<std::string> chunkPathList;
    ByteArray buffer;
    for (std::int64_t n = 0; n < chunks; ++n) {
        const std::string chunkPath =
            (fs::path(outputPath) / (std::to_string(n) + VirtualFileSystem::PART)).string();
        const std::int64_t start = n * VirtualFileSystem::CHUNK_SIZE;
        buffer.resize(static_cast<std::size_t>(std::min(VirtualFileSystem::CHUNK_SIZE, p - start)));
        ReadExactly(in.fd, buffer.data(), buffer.size(), start, vfsFilePath);
        WriteWhole(chunkPath, buffer.data(), buffer.size());
        chunkPathList.push_back(chunkPath);
    }
    buffer.resize(static_cast<std::size_t>(length - p));
    ReadExactly(in.fd, buffer.data(), buffer.size(), p, vfsFilePath);
    const std::string idxPath =
        (fs::path(outputPath) / (fs::path(vfsFilePath).stem().string() + VirtualFileSystem::IDX)).string();
    WriteWhole(idxPath, buffer.data(), buffer.size());
    chunkPathList.push_back(idxPath);
    return chunkPathList;
}

void CombineFromChunks(ContainerFileStream& vfsFileStream, const std::string& chunkPath) {
    ContainerWriteLock lock(vfsFileStream.path());
    CombineChunk(vfsFileStream, chunkPath);
}

std::shared_ptr<core::ThreadJob> StartPatchJob(core::ThreadManager& manager,
                                               std::shared_ptr<std::istream> content,
                                               const std::string& vfsPath,
                                               std::function<void(float)> progressCallBack) {
    const std::string t = engine::Application::persistentDataPath() + "/tmp";
    std::error_code ec;
    fs::create_directories(t, ec);
    if (ec) Fail("cannot create " + t + ": " + ec.message());
    EnsureEventRoute();  // the job's progress events reach the bus on the main thread
    return manager.SetJob([content = std::move(content), vfsPath, t,
                           progress = std::move(progressCallBack)](std::stop_token stop) {
        // Waits for an earlier patch job, giving up when this one is cancelled meanwhile.
        std::unique_lock patch(g_patchMutex, std::defer_lock);
        while (!patch.try_lock()) {
            if (stop.stop_requested()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ContainerWriteLock lock(vfsPath);
        // Declared after the lock, so on any exit the file is closed before the lock is released
        // and the index is read again.
        ContainerFileStream stream(vfsPath);
        std::optional<std::string> idx;
        auto onEntry = [&](const std::string& path) {
            std::error_code removeError;
            if (!fs::is_regular_file(fs::symlink_status(path, removeError))) return;  // a folder entry
            if (fs::path(path).extension() == VirtualFileSystem::IDX) {
                // The index goes in last, once every data chunk it describes is in place.
                if (idx) Fail("patch holds more than one index chunk: " + path);
                idx = path;
                return;
            }
            // A data chunk is deleted right after use, failed or not, so the folder does not fill
            // up with the whole package.
            try {
                CombineChunk(stream, path);
            } catch (...) {
                fs::remove(path, removeError);
                throw;
            }
            fs::remove(path, removeError);
        };
        try {
            LuaUnzipHelper::StartUnzipJobSync(*content, t, progress, onEntry, stop);
            // A cancelled run leaves the index unwritten; the chunk file itself is still deleted
            // below.
            if (idx && !stop.stop_requested()) CombineChunk(stream, *idx);
        } catch (...) {
            std::error_code removeError;
            if (idx) fs::remove(*idx, removeError);
            throw;
        }
        std::error_code removeError;
        if (idx) fs::remove(*idx, removeError);
        // An explicit Close reports a failed flush, which the destructor would swallow, and does
        // so while the lock is still held.
        stream.Close();
    });
}

}  // namespace res
