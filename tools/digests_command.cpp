// vtool digests: key pairs, signed digest lists, and checks of lists against their files.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/trusted_digests.h"
#include "tools/command.h"
#include "tools/packing.h"

namespace fs = std::filesystem;

namespace {

// Strips the end of the text alone, which covers the line feed Keygen writes after the public key
// and a Windows line ending. Leading blanks stay and make the key check fail.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Exactly 64 digits, that is 32 bytes, in either case of letters.
bool IsKeyHex(const std::string& s) {
    return s.size() == 64 && s.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The public key: the hex digits themselves, or a file holding them.
std::string PublicKeyArg(const std::string& arg) {
    // Tested before the file system is asked, so an argument of 64 hex digits is taken as the key
    // even if a file has that name.
    if (IsKeyHex(arg)) return arg;
    // With an error code the existence test does not throw; a path that cannot be examined is
    // reported as not existing.
    std::error_code ec;
    if (!fs::exists(arg, ec)) throw std::runtime_error("the public key file " + arg + " does not exist");
    std::string key = Trim(tools::ReadWholeText(arg));
    if (!IsKeyHex(key)) throw std::runtime_error(arg + ": not a public key (expected 64 hex digits)");
    return key;
}

int Keygen(const std::vector<std::string>& a) {
    if (a.size() != 3) throw tools::UsageError("digests keygen takes the two files to write");
    // a[0] is the subcommand, so the two output paths are a[1] and a[2]. Both are tested before a
    // pair is made, so an existing second file stops the work before the first is written.
    for (size_t i = 1; i < 3; ++i)
        if (fs::exists(a[i])) throw std::runtime_error(a[i] + " exists; not overwritten");
    auto pair = core::TrustedDigests::GenerateKeyPair();
    tools::WriteAtomically(a[1], pair.privatePem, 0600);
    try {
        tools::WriteAtomically(a[2], pair.publicHex + "\n");
    } catch (...) {
        // Half a pair is of no use: the private key goes too.
        fs::remove(a[1]);
        // Passes the original failure on, so the caller sees why the public key could not be
        // written.
        throw;
    }
    std::printf("%s\n", pair.publicHex.c_str());
    return 0;
}

// Takes a[1] as the private key, a[2] as the list to write, a[3] as the version and everything
// from a[4] on as files or folders. With no entries it signs an empty list.
int Sign(const std::vector<std::string>& a) {
    if (a.size() < 4)
        throw tools::UsageError("digests sign takes a private key, a list, a version and files");
    core::DigestList list;
    list.version = tools::ParseWhole("<version>", a[3], 0, INT64_MAX);
    // Read before the files are hashed, so an unreadable key fails without that work.
    const std::string pem = tools::ReadPrivateKeyFile(a[1]);
    for (size_t i = 4; i < a.size(); ++i) {
        const std::string& e = a[i];
        // Splits at the first equals sign: a=b=c stores the file b=c under the key a. This test
        // comes before the folder test, so an argument containing the sign is not tried as a
        // folder. A key given twice keeps the later digest.
        if (auto eq = e.find('='); eq != std::string::npos) {
            list.files[core::TrustedDigests::Key(e.substr(0, eq))] =
                core::TrustedDigests::Sha256Hex(tools::ReadWholeText(e.substr(eq + 1)));
            continue;
        }
        if (!fs::is_directory(e)) throw std::runtime_error(e + " is neither a folder nor <key>=<file>");
        for (const auto& f : fs::recursive_directory_iterator(e)) {
            if (!f.is_regular_file()) continue;
            // The key is the path below the folder with forward slashes: for the folder out, the
            // file out/ui/login.txt becomes ui/login.txt. The folder's own name is not part of it.
            std::string key = core::TrustedDigests::Key(fs::relative(f.path(), e).generic_string());
            list.files[key] = core::TrustedDigests::Sha256Hex(tools::ReadWholeText(f.path()));
        }
    }
    // The signature covers exactly the bytes written to the list, and Verify checks the file's raw
    // bytes, so even a change of white space invalidates it. Signing comes before both writes, so
    // a failure there leaves existing files as they were.
    std::string bytes = list.Serialize();
    std::string sig = core::TrustedDigests::Sign(pem, bytes);
    tools::WriteAtomically(a[2], bytes);
    tools::WriteAtomically(a[2] + ".sig", sig);
    std::printf("%zu files, version %lld\n", list.files.size(), list.version);
    return 0;
}

// Works from the outside in: key, list bytes, signature file, its size, the signature itself, the
// list's form, then the files. The first failure ends the check, except among the files, which are
// all gone through.
int Verify(const std::vector<std::string>& a) {
    if (a.size() != 3 && a.size() != 4)
        throw tools::UsageError("digests verify takes a public key, a list and maybe a folder");
    std::string key = PublicKeyArg(a[1]);
    std::string bytes = tools::ReadWholeText(a[2]);
    const std::string sigPath = a[2] + ".sig";
    std::error_code ec;
    if (!fs::exists(sigPath, ec)) {
        std::fprintf(stderr, "%s: no signature: %s does not exist\n", a[2].c_str(), sigPath.c_str());
        return 1;
    }
    std::string sig;
    // Caught here so that an unreadable signature file is reported against the list, like a
    // missing one.
    try {
        sig = tools::ReadWholeText(sigPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: no signature: %s\n", a[2].c_str(), e.what());
        return 1;
    }
    // An Ed25519 signature is 64 raw bytes. Testing the size first tells a malformed file from a
    // signature that does not match.
    if (sig.size() != 64) {
        std::fprintf(stderr, "%s: %s is no signature (%zu bytes, not 64)\n", a[2].c_str(), sigPath.c_str(),
                     sig.size());
        return 1;
    }
    // Done on the bytes as read, before Parse interprets them.
    if (!core::TrustedDigests::Verify(key, bytes, sig)) {
        std::fprintf(stderr, "%s: the signature in %s does not verify with this public key\n", a[2].c_str(),
                     sigPath.c_str());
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
        // Goes on after a failure so that one run names every missing or differing file. Files in
        // the folder that the list does not name are not looked at.
        for (const auto& [k, digest] : list->files) {
            fs::path p = fs::path(a[3]) / k;
            // A folder at the listed path counts as missing too.
            if (!fs::is_regular_file(p)) {
                std::fprintf(stderr, "missing: %s\n", k.c_str());
                ++bad;
            } else if (core::TrustedDigests::Sha256Hex(tools::ReadWholeText(p)) != digest) {
                std::fprintf(stderr, "digest differs: %s\n", k.c_str());
                ++bad;
            }
        }
    }
    // Printed with failures as well, then without the closing words. When no folder was given, all
    // good refers to the signature and the list's form.
    std::printf("version %lld, %zu files%s\n", list->version, list->files.size(), bad ? "" : ", all good");
    return bad ? 1 : 0;
}

constexpr const char* kUsage =
    "digests keygen <private-key-out> <public-key-out> | digests sign <private-key> <list.json> <version> "
    "[<folder> | <key>=<file>]... | digests verify <public-key> <list.json> [<folder>]";

constexpr const char* kHelp = R"(digests keygen <private-key-out> <public-key-out>
    Makes an Ed25519 key pair: the private key as PEM (mode 0600), the public key as 64 hex digits
    and a line feed (the client's setting digestPublicKey). Neither file may exist; both are written
    whole or not at all. Prints the public key.
digests sign <private-key> <list.json> <version> [<folder> | <key>=<file>]...
    Writes the digest list <list.json> and its signature <list.json>.sig (64 raw bytes). <version> is
    a whole number, 0 or more. A <folder> adds every file below it under its path relative to the
    folder; <key>=<file> adds one file under <key>. Keys are stored standardised (lower case, "/").
digests verify <public-key> <list.json> [<folder>]
    Checks the signature of <list.json> (from <list.json>.sig) and its form, and with <folder> that
    every listed file below the folder has its digest. <public-key> is the 64 hex digits or a file
    holding them. A missing key file, a missing or malformed .sig, a signature that does not verify,
    a malformed list and each missing or differing file are told apart.

A digest list is JSON {"version": N, "files": {"<key>": "<sha256 hex>", ...}}.
Exit status: 0 done (verify: all good), 1 failed, 2 bad command line.
)";

tools::RegisterCommand reg("digests",
                           {kUsage, kHelp, [](const std::vector<std::string>& args) -> int {
                                if (args.empty())
                                    throw tools::UsageError("digests needs keygen, sign or verify");
                                // The handlers get the arguments with the subcommand still in
                                // front, which is why they count it in their size checks and index
                                // from a[1].
                                if (args[0] == "keygen") return Keygen(args);
                                if (args[0] == "sign") return Sign(args);
                                if (args[0] == "verify") return Verify(args);
                                throw tools::UsageError("unknown digests command " + args[0]);
                            }});

}  // namespace
