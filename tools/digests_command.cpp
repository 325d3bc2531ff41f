// vtool digests: key pairs, signed digest lists, and checks of lists against their files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/trusted_digests.h"
#include "tools/command.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes beside the target, then renames, so a reader never sees half a file. mode applies to new files.
void WriteAtomically(const fs::path& p, const std::string& bytes, mode_t mode = 0644) {
    fs::path tmp = p;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) throw std::runtime_error("cannot write " + tmp.string());
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write " + tmp.string());
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot write " + tmp.string());
    fs::rename(tmp, p);
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// The public key: a file holding the hex digits, or the hex digits themselves.
std::string PublicKeyArg(const std::string& arg) {
    return fs::exists(arg) ? Trim(ReadAll(arg)) : arg;
}

int Keygen(const std::vector<std::string>& a) {
    if (a.size() != 3) throw std::runtime_error("usage: digests keygen <private-key-out> <public-key-out>");
    for (size_t i = 1; i < 3; ++i)
        if (fs::exists(a[i])) throw std::runtime_error(a[i] + " exists; not overwritten");
    auto pair = core::TrustedDigests::GenerateKeyPair();
    WriteAtomically(a[1], pair.privatePem, 0600);
    WriteAtomically(a[2], pair.publicHex + "\n");
    std::printf("%s\n", pair.publicHex.c_str());
    return 0;
}

int Sign(const std::vector<std::string>& a) {
    if (a.size() < 4)
        throw std::runtime_error(
            "usage: digests sign <private-key> <list.json> <version> [<folder> | <key>=<file>]...");
    std::string pem = ReadAll(a[1]);
    core::DigestList list;
    list.version = std::stoll(a[3]);
    if (list.version < 0) throw std::runtime_error("version must not be negative");
    for (size_t i = 4; i < a.size(); ++i) {
        const std::string& e = a[i];
        if (auto eq = e.find('='); eq != std::string::npos) {
            list.files[core::TrustedDigests::Key(e.substr(0, eq))] =
                core::TrustedDigests::Sha256Hex(ReadAll(e.substr(eq + 1)));
            continue;
        }
        if (!fs::is_directory(e)) throw std::runtime_error(e + " is neither a folder nor <key>=<file>");
        for (const auto& f : fs::recursive_directory_iterator(e)) {
            if (!f.is_regular_file()) continue;
            std::string key = core::TrustedDigests::Key(fs::relative(f.path(), e).generic_string());
            list.files[key] = core::TrustedDigests::Sha256Hex(ReadAll(f.path()));
        }
    }
    std::string bytes = list.Serialize();
    std::string sig = core::TrustedDigests::Sign(pem, bytes);
    WriteAtomically(a[2], bytes);
    WriteAtomically(a[2] + ".sig", sig);
    std::printf("%zu files, version %lld\n", list.files.size(), list.version);
    return 0;
}

int Verify(const std::vector<std::string>& a) {
    if (a.size() != 3 && a.size() != 4)
        throw std::runtime_error("usage: digests verify <public-key> <list.json> [<folder>]");
    std::string key = PublicKeyArg(a[1]);
    std::string bytes = ReadAll(a[2]);
    std::string sig = fs::exists(a[2] + ".sig") ? ReadAll(a[2] + ".sig") : std::string();
    if (!core::TrustedDigests::Verify(key, bytes, sig)) {
        std::fprintf(stderr, "%s: signature does not verify\n", a[2].c_str());
        return 1;
    }
    std::string why;
    auto list = core::DigestList::Parse(bytes, &why);
    if (!list) {
        std::fprintf(stderr, "%s: %s\n", a[2].c_str(), why.c_str());
        return 1;
    }
    int bad = 0;
    if (a.size() == 4) {
        for (const auto& [k, digest] : list->files) {
            fs::path p = fs::path(a[3]) / k;
            if (!fs::is_regular_file(p)) {
                std::fprintf(stderr, "missing: %s\n", k.c_str());
                ++bad;
            } else if (core::TrustedDigests::Sha256Hex(ReadAll(p)) != digest) {
                std::fprintf(stderr, "digest differs: %s\n", k.c_str());
                ++bad;
            }
        }
    }
    std::printf("version %lld, %zu files%s\n", list->version, list->files.size(), bad ? "" : ", all good");
    return bad ? 1 : 0;
}

tools::RegisterCommand reg(
    "digests",
    {"digests keygen <private-key-out> <public-key-out> | sign <private-key> <list.json> <version> "
     "[<folder> | <key>=<file>]... | verify <public-key> <list.json> [<folder>]",
     [](const std::vector<std::string>& args) -> int {
         if (args.empty()) throw std::runtime_error("digests: keygen, sign or verify");
         if (args[0] == "keygen") return Keygen(args);
         if (args[0] == "sign") return Sign(args);
         if (args[0] == "verify") return Verify(args);
         throw std::runtime_error("digests: unknown subcommand " + args[0]);
     }});

}  // namespace
