/*
 * Serves reads through one cached descriptor: ReadRange gets it from Current, which takes the
 * mutex only when it must open or replace it.
 */
#include "resources/vfs/container_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "resources/file_util.h"

namespace res {
namespace {

// An open descriptor outlives its file's last name, and a link count of 0 is how that shows.
bool HasName(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

}  // namespace

ContainerFile::~ContainerFile() {
    Reopen();
}

void ContainerFile::Reopen() {
    std::lock_guard guard(openMutex_);
    for (const int fd : retired_) ::close(fd);
    retired_.clear();
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

int ContainerFile::Current() {
    int fd = fd_.load(std::memory_order_acquire);
    if (fd >= 0 && HasName(fd)) return fd;
    std::lock_guard guard(openMutex_);
    fd = fd_.load(std::memory_order_acquire);
    if (fd >= 0 && HasName(fd)) return fd;  // another reader opened it meanwhile
    // Another thread may be about to read through this descriptor; closing it now could fail that
    // read or, once the number is reused, send it to another file.
    if (fd >= 0) retired_.push_back(fd);
    fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    // A failed open stores -1, so the next read tries again.
    fd_.store(fd, std::memory_order_release);
    return fd;
}

std::optional<ByteArray> ContainerFile::ReadRange(std::int64_t offset, std::int64_t size) {
    if (offset < 0 || size < 0) return std::nullopt;
    const int fd = Current();
    if (fd < 0) return std::nullopt;
    ByteArray bytes(static_cast<std::size_t>(size));
    if (!ReadExactlyAt(fd, bytes.data(), size, offset)) return std::nullopt;
    return bytes;
}

}  // namespace res
