// Keeps containers (.vq5) up to date without a container writer: packs out free slots, cuts a
// container into 1 MiB chunk files plus an index chunk, writes chunk files back, and applies patch
// packages of chunk files on a background job.
//
// Chunk files: "<n>.part" holds bytes n x 1 MiB up to (n + 1) x 1 MiB of the data area (the last one
// cut at the index position), "<container name without extension>.idx" everything from the index
// position to the end, so its last 8 bytes hold that position. At most 6001 data chunks.
//
// Every operation holds the container's lock (ContainerLock): shared while it only reads, exclusive
// while it writes, so the load managers re-read the container's index before anyone reads it again.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "core/thread_job.h"
#include "core/thread_manager.h"
#include "resources/vfs/virtual_file_system.h"

namespace res {

inline constexpr std::int64_t kMaxChunkCount = 6001;

// A container file open for reading and writing: created when missing, never truncated on open.
class ContainerFileStream {
  public:
    explicit ContainerFileStream(const std::string& path);  // throws std::runtime_error
    ~ContainerFileStream();
    ContainerFileStream(const ContainerFileStream&) = delete;
    ContainerFileStream& operator=(const ContainerFileStream&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Flushes to the disk and closes; throws when that fails. The destructor closes quietly.
    void Close();

  private:
    std::string path_;
    int fd_ = -1;
};

// Packs the container that vfs was loaded from, dropping its free slots, and reloads vfs from the
// packed file. A damaged container (records out of order, overlapping, outside the data area, a
// path used twice, an index cut short) is refused untouched. The packed file is written beside the
// original and renamed over it, so an interrupted run loses nothing.
void Defragmentation(VirtualFileSystem& vfs);

// Writes the chunk files of the container at vfsFilePath into the folder outputPath (emptied first)
// and returns their full paths, the ".part" files in order and the ".idx" file last. Refuses an
// output folder that is empty, the root, or holds the container, a trailer that points outside the
// file, and a data area of more than kMaxChunkCount chunks.
std::vector<std::string> SplitVFSToChunks(const std::string& vfsFilePath, const std::string& outputPath);

// Writes one chunk file into the open container at its place, by its exact extension: ".part"
// (name of plain decimal digits below kMaxChunkCount, at most 1 MiB) at n x 1 MiB; ".idx" (at least
// 12 bytes, its offset inside the chunk limit) at its offset, setting the file's length to the end of
// the chunk. Any other extension does nothing. Holds the container's lock exclusively.
void CombineFromChunks(ContainerFileStream& vfsFileStream, const std::string& chunkPath);

// Starts a job of manager that unpacks the patch package read from content into the folder "tmp" of
// the persistent data folder and writes each chunk file into the container at vfsPath as it comes
// out (the ".idx" chunk last), deleting the unpacked files. Patch jobs run one at a time and hold the
// container's lock exclusively while they write.
std::shared_ptr<core::ThreadJob> StartPatchJob(core::ThreadManager& manager,
                                               std::shared_ptr<std::istream> content,
                                               const std::string& vfsPath,
                                               std::function<void(float)> progressCallBack);

}  // namespace res
