/*
 * Looks up and reads loose files through POSIX calls, reporting failure as an empty optional or
 * false instead of throwing for it. The two content readers open an Fd, size a buffer and let
 * ReadExactlyAt fill it, so a caller gets all the bytes asked for or none.
 */
#include "resources/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace res {
namespace {

// Closes the descriptor when the read is over.
struct Fd {
    int fd;
    explicit Fd(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor number twice, and by then the number may belong to
    // another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

}  // namespace

// pread may deliver less than asked, so the loop moves on by what came: of 10 bytes at offset 100,
// a first read of 4 leaves 6 to read at 104. A size of 0 succeeds without reading.
bool ReadExactlyAt(int fd, std::uint8_t* out, std::int64_t size, std::int64_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, static_cast<std::size_t>(size), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // an error, or the file ends before the range does
        out += n;
        size -= n;
        offset += n;
    }
    return true;
}

std::optional<std::int64_t> RegularFileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

bool IsFileOrFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

std::optional<ByteArray> ReadWholeFile(const std::string& path) {
    Fd f(path);
    if (f.fd < 0) return std::nullopt;
    struct stat st {};
    // Asks the open descriptor, not the path, so the size belongs to the file being read even if
    // the path is replaced meanwhile. A folder can be opened read-only too and is turned away
    // here.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    ByteArray bytes(static_cast<std::size_t>(st.st_size));
    if (!ReadExactlyAt(f.fd, bytes.data(), st.st_size, 0)) return std::nullopt;
    return bytes;
}

std::optional<ByteArray> ReadFileRange(const std::string& path, std::int64_t offset, std::int64_t size) {
    // A negative size would become a huge unsigned one in the allocation below.
    if (offset < 0 || size < 0) return std::nullopt;
    Fd f(path);
    if (f.fd < 0) return std::nullopt;
    // No stat: a range the file cannot deliver ends in a short read, which fails below.
    ByteArray bytes(static_cast<std::size_t>(size));
    if (!ReadExactlyAt(f.fd, bytes.data(), size, offset)) return std::nullopt;
    return bytes;
}

}  // namespace res
