#include "app/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace app {

bool FolderLock::Acquire(const std::string& folder, std::string& error) {
    const std::string path = folder + "/" + kFileName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return false;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int cause = errno;
        // The holder wrote its process id into the file when it took the lock.
        char holder[32] = {};
        const ssize_t n = ::pread(fd_, holder, sizeof holder - 1, 0);
        std::string pid = n > 0 ? std::string(holder, static_cast<std::size_t>(n)) : "";
        pid.erase(pid.find_last_not_of(" \n") + 1);
        ::close(fd_);
        fd_ = -1;
        if (cause == EWOULDBLOCK) {
            error = "the persistent data folder " + folder + " is in use by another client" +
                    (pid.empty() ? "" : " (process " + pid + ")") + "; its lock file is " + path;
        } else {
            error = "cannot lock " + path + ": " + std::strerror(cause);
        }
        return false;
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        // The lock holds without the note; only the message to a second client is poorer.
    }
    return true;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace app
