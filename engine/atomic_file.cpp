/*
 * Replaces a file by writing a temporary sibling, flushing it and renaming it over the target, so
 * that readers of the path find either the old content or the new, and a failed write leaves the
 * old file in place.
 */
#include "engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {
std::runtime_error Failure(const std::string& what, const std::string& path) {
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}
}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) throw Failure("cannot create", temp);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The error is built before the cleanup because close and unlink may overwrite errno.
            auto error = Failure("cannot write", temp);
            ::close(fd);
            ::unlink(temp.c_str());
            throw error;
        }
        // A write may take fewer bytes than asked: after 4096 of 10000, the next pass offers the
        // remaining 5904.
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        auto error = Failure("cannot flush", temp);
        ::unlink(temp.c_str());
        throw error;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        auto error = Failure("cannot replace", path);
        ::unlink(temp.c_str());
        throw error;
    }
}

}  // namespace engine
