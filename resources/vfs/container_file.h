// The read side of one appended container: a read-only descriptor held open, so a read is one pread.
// The descriptor follows the file at the path: when that file has no name left (removed, or replaced
// by a new file renamed over it), the next read opens the path again, and fails when nothing is there,
// exactly as opening the path for every read would.
//
// Reads run under the container's shared lock, Reopen under its exclusive lock (ContainerLock), so a
// descriptor replaced during reads is closed only by Reopen or the destructor, when no read can still
// be using it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "resources/load_manager_utils.h"

namespace res {

class ContainerFile {
  public:
    explicit ContainerFile(std::string path) : path_(std::move(path)) {}
    ~ContainerFile();
    ContainerFile(const ContainerFile&) = delete;
    ContainerFile& operator=(const ContainerFile&) = delete;

    // Exactly size bytes from offset of the file now at the path; std::nullopt when there is no file
    // or it cannot deliver them all. Called with the container's lock held shared.
    std::optional<ByteArray> ReadRange(std::int64_t offset, std::int64_t size);
    // Closes every descriptor held, so the next read opens the path again. Called with the
    // container's lock held exclusively.
    void Reopen();

  private:
    // The descriptor of the file now at the path, opening it when none is held or the one held has
    // no name left; -1 when the path cannot be opened.
    int Current();

    const std::string path_;
    std::atomic<int> fd_{-1};
    std::mutex openMutex_;     // serialises opening
    std::vector<int> retired_;  // replaced while reads may still use them; under openMutex_
};

}  // namespace res
