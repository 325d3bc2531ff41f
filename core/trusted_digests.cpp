/*
 * Holds a signed list of SHA-256 digests and answers whether given bytes match their entry. A list
 * passes Verify on its raw bytes before DigestList::Parse reads it, first the package's and then a
 * downloaded one that may replace it. Lookups standardise the key, and a missing list or entry
 * counts as a mismatch. A loaded object is shared through Install and Current, where one mutex
 * guards the pointer. The key and signing functions at the end produce what Verify consumes.
 */
#include "core/trusted_digests.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "core/path_case.h"
#include "engine/log.h"

namespace core {
namespace {

// These deleters let unique_ptr free the OpenSSL objects on each early return and throw.
struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

std::string ToHex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // High half first: byte 0x2f gives "2" and then "f".
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

// Takes both letter cases and refuses an odd length or any other character; "1f" gives 1 * 16 + 15
// = 31. The length of the result is left to the callers, which both require 32 bytes.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int a = val(hex[i]), b = val(hex[i + 1]);
        if (a < 0 || b < 0) return std::nullopt;
        out += static_cast<char>(a * 16 + b);
    }
    return out;
}

// Accepts lower case only, so Parse lowers a digest before testing it.
bool IsSha256Hex(const std::string& s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

Pkey ReadPrivateKey(std::string_view pem) {
    // The BIO reads the caller's memory without copying it, so pem has to stay alive until the key
    // has been parsed.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // PEM can hold other key types, such as RSA; they are refused here because the callers count
    // on 32-byte keys and 64-byte signatures.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error("not an Ed25519 private key");
    return key;
}

// Binary mode keeps the bytes exactly as stored, which the signature check depends on. An empty
// file gives an empty string; only a file that cannot be opened gives nullopt.
std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Installed {
    std::mutex mutex;
    std::shared_ptr<const TrustedDigests> digests = std::make_shared<TrustedDigests>();
};
Installed& TheInstalled() {
    // Built on first use, which the language makes thread-safe, so it is ready even for callers
    // that run during static initialisation.
    static Installed installed;
    return installed;
}

}  // namespace

std::optional<DigestList> DigestList::Parse(std::string_view json, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<DigestList> {
        if (error) *error = why;
        return std::nullopt;
    };
    // With exceptions turned off, bad JSON comes back as a discarded value instead of being
    // thrown.
    nlohmann::json doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    auto v = doc.find("version");
    // A number such as 2.0 is no integer and is refused. An unsigned value too large for long
    // long, such as 2^64 - 1, converts to -1 and fails the sign test.
    if (v == doc.end() || !v->is_number_integer() || v->get<long long>() < 0) return fail("no valid version");
    auto f = doc.find("files");
    if (f == doc.end() || !f->is_object()) return fail("no files object");
    DigestList list;
    list.version = v->get<long long>();
    for (auto& [key, digest] : f->items()) {
        if (!digest.is_string() || !IsSha256Hex(Lower(digest.get<std::string>())))
            return fail("bad digest for " + key);
        // Two spellings that standardise to the same key share one entry, and the later one in the
        // iteration overwrites the earlier.
        list.files[TrustedDigests::Key(key)] = Lower(digest.get<std::string>());
    }
    return list;
}

std::string DigestList::Serialize() const {
    nlohmann::json doc;
    doc["version"] = version;
    // Set explicitly so that a list without entries still writes an empty object; Parse refuses a
    // document that has no "files".
    doc["files"] = nlohmann::json::object();
    for (const auto& [key, digest] : files) doc["files"][key] = digest;
    return doc.dump(1) + "\n";
}

TrustedDigests::TrustedDigests(std::string publicKeyHex) : publicKeyHex_(std::move(publicKeyHex)) {}

bool TrustedDigests::LoadPackageList(std::string_view list, std::string_view signature) {
    // Dropped before any check, so that no failure below leaves an earlier list in force.
    list_.reset();
    if (!Verify(publicKeyHex_, list, signature)) {
        engine::Debug::LogError("digest list of the package: signature does not verify");
        return false;
    }
    std::string why;
    list_ = DigestList::Parse(list, &why);
    if (!list_) engine::Debug::LogError("digest list of the package: " + why);
    return list_.has_value();
}

// Each refusal leaves the held list as it was.
bool TrustedDigests::OfferDownloadedList(std::string_view list, std::string_view signature) {
    if (!Verify(publicKeyHex_, list, signature)) {
        engine::Debug::LogError("downloaded digest list: signature does not verify");
        return false;
    }
    std::string why;
    auto parsed = DigestList::Parse(list, &why);
    if (!parsed) {
        engine::Debug::LogError("downloaded digest list: " + why);
        return false;
    }
    // An equal version is taken: with version 7 held, 7 and 8 replace it and 6 is ignored. When no
    // list is held there is no version to compare with.
    if (list_ && parsed->version < list_->version) {
        engine::Debug::LogWarning("downloaded digest list is older than the package's; ignored");
        return false;
    }
    list_ = std::move(parsed);
    return true;
}

bool TrustedDigests::LoadFiles(const std::string& packageListPath, const std::string& downloadedListPath) {
    auto list = ReadFileBytes(packageListPath);
    auto sig = ReadFileBytes(packageListPath + ".sig");
    // Needed here as well as in LoadPackageList, which is not called when one of the two files
    // cannot be read.
    list_.reset();
    if (!list) {
        engine::Debug::LogError("digest list of the package: cannot read " + packageListPath);
    } else if (!sig) {
        engine::Debug::LogError("digest list of the package: no signature: cannot read " + packageListPath +
                                ".sig");
    } else if (!LoadPackageList(*list, *sig)) {
        engine::Debug::LogError("digest list of the package: " + packageListPath + " (signature " +
                                packageListPath + ".sig) is not trusted");
    }
    // Remembered before the downloaded list is offered, because the return value reports on the
    // package's list alone, whichever list is held at the end.
    const bool packageList = list_.has_value();
    auto down = ReadFileBytes(downloadedListPath);
    if (!down) return packageList;
    auto downSig = ReadFileBytes(downloadedListPath + ".sig");
    if (!downSig)
        engine::Debug::LogError("downloaded digest list: no signature: cannot read " + downloadedListPath +
                                ".sig");
    else
        OfferDownloadedList(*down, *downSig);
    return packageList;
}

std::optional<std::string> TrustedDigests::Expected(std::string_view key) const {
    if (!list_) return std::nullopt;
    auto it = list_->files.find(Key(key));
    if (it == list_->files.end()) return std::nullopt;
    return it->second;
}

bool TrustedDigests::Confirm(std::string_view key, std::string_view bytes) const {
    return ConfirmDigest(key, Sha256Hex(bytes));
}

bool TrustedDigests::ConfirmDigest(std::string_view key, std::string_view sha256Hex) const {
    auto expected = Expected(key);
    // An exact text comparison: stored digests are lower case, so an upper-case sha256Hex does not
    // match.
    return expected && *expected == sha256Hex;
}

// The caller gets a share of the list, which stays alive and unchanged when Install puts in
// another. A group of checks that must agree should use one returned pointer.
std::shared_ptr<const TrustedDigests> TrustedDigests::Current() {
    std::lock_guard lock(TheInstalled().mutex);
    return TheInstalled().digests;
}

void TrustedDigests::Install(std::shared_ptr<const TrustedDigests> digests) {
    // Null is turned into an object without a list, so Current never returns null.
    if (!digests) digests = std::make_shared<TrustedDigests>();
    std::lock_guard lock(TheInstalled().mutex);
    TheInstalled().digests = std::move(digests);
}

std::string TrustedDigests::Key(std::string_view path) {
    return LowerCasePath(path, true);
}

std::string TrustedDigests::Sha256Hex(std::string_view bytes) {
    // The buffer fits the longest digest OpenSSL supports; SHA-256 fills 32 bytes of it, giving 64
    // hex characters.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("sha256 failed");
    return ToHex(md, n);
}

bool TrustedDigests::Verify(std::string_view publicKeyHex, std::string_view data,
                            std::string_view signature) {
    auto raw = FromHex(publicKeyHex);
    if (!raw || raw->size() != 32 || signature.size() != 64) return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(raw->data()), raw->size()));
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so no digest is named, and the data must go through the
    // one-shot EVP_DigestVerify instead of in pieces.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a valid signature; errors can give negative values, which would count as true
    // if the result were used as a bool.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
}

bool TrustedDigests::IsValidPublicKey(std::string_view publicKeyHex, std::string* why) {
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (publicKeyHex.size() != 64 ||
        publicKeyHex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return fail("expected 64 hex digits");
    auto raw = FromHex(publicKeyHex);
    if (!raw || raw->size() != 32) return fail("expected 64 hex digits");
    // The key is a compressed curve point: y (255 bits, little-endian) and the sign of x in the top bit.
    // It is a point when y < p and x^2 = (y^2 - 1) / (d y^2 + 1) has a root mod p = 2^255 - 19, with
    // d = -121665 / 121666.
    unsigned char y[32];
    // Reverses the bytes, as BN_bin2bn reads the highest first. The last key byte lands in y[0],
    // whose top bit is the sign of x and is cleared once read.
    for (int i = 0; i < 32; ++i) y[i] = static_cast<unsigned char>((*raw)[31 - i]);
    const bool xOdd = (y[0] & 0x80) != 0;
    y[0] &= 0x7f;
    std::unique_ptr<BN_CTX, void (*)(BN_CTX*)> ctx(BN_CTX_new(), BN_CTX_free);
    auto num = [] { return std::unique_ptr<BIGNUM, void (*)(BIGNUM*)>(BN_new(), BN_free); };
    auto p = num(), d = num(), yy = num(), u = num(), v = num(), x2 = num(), x = num(), t = num();
    if (!ctx || !p || !d || !yy || !u || !v || !x2 || !x || !t) throw std::runtime_error("out of memory");
    BN_set_bit(p.get(), 255);
    BN_sub_word(p.get(), 19);
    BN_bin2bn(y, 32, yy.get());
    // A y of p or more would be a second spelling of a smaller value, for example p for 0, and is
    // refused.
    if (BN_cmp(yy.get(), p.get()) >= 0) return fail("not a point of the Ed25519 curve");
    // d = -121665 * inverse(121666) mod p
    BN_set_word(t.get(), 121666);
    BN_mod_inverse(d.get(), t.get(), p.get(), ctx.get());
    BN_set_word(t.get(), 121665);
    BN_mod_mul(d.get(), d.get(), t.get(), p.get(), ctx.get());
    // The product lies between 1 and p - 1, so subtracting it from p negates it and stays in
    // range.
    BN_sub(d.get(), p.get(), d.get());
    BN_mod_sqr(t.get(), yy.get(), p.get(), ctx.get());  // y^2
    BN_copy(u.get(), t.get());
    // For y = 0 this gives -1; the modular multiplication below brings it back into the range 0 to
    // p - 1.
    BN_sub_word(u.get(), 1);
    BN_mod_mul(v.get(), d.get(), t.get(), p.get(), ctx.get());
    BN_add_word(v.get(), 1);
    // The inverse exists for every y: -1 is a square mod p and d is not, so d y^2 can never equal
    // -1.
    BN_mod_inverse(v.get(), v.get(), p.get(), ctx.get());
    BN_mod_mul(x2.get(), u.get(), v.get(), p.get(), ctx.get());
    // The sign bit matters only here. A nonzero root x has the partner p - x of the other parity,
    // as p is odd, so either sign fits. Zero has no odd partner: y = 1 gives u = 0 and x = 0, and
    // a set sign bit then encodes no point.
    if (BN_is_zero(x2.get())) return xOdd ? fail("not a point of the Ed25519 curve") : true;
    const bool root = BN_mod_sqrt(x.get(), x2.get(), p.get(), ctx.get()) != nullptr;
    ERR_clear_error();  // a non-residue leaves an error on the queue
    return root ? true : fail("not a point of the Ed25519 curve");
}

TrustedDigests::KeyPair TrustedDigests::GenerateKeyPair() {
    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                               EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw std::runtime_error("key generation failed");
    // From here on the key is freed on every way out, including the throws below.
    Pkey key(raw);
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // No cipher is passed, so the PEM text is written without a passphrase and PublicKeyOf can
    // read it straight back.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw std::runtime_error("cannot write the private key");
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    KeyPair pair;
    // data points into the BIO's own buffer, so the text is copied before the BIO is freed.
    pair.privatePem.assign(data, static_cast<size_t>(n));
    pair.publicHex = PublicKeyOf(pair.privatePem);
    return pair;
}

std::string TrustedDigests::PublicKeyOf(std::string_view privatePem) {
    Pkey key = ReadPrivateKey(privatePem);
    unsigned char pub[32];
    // Passed in as the room in the buffer and set to the length written.
    size_t n = sizeof pub;
    if (EVP_PKEY_get_raw_public_key(key.get(), pub, &n) != 1 || n != 32)
        throw std::runtime_error("cannot read the public key");
    return ToHex(pub, n);
}

// Ed25519 signatures are deterministic: the same key and data give the same 64 bytes each time.
// They are returned raw, the form Verify expects.
std::string TrustedDigests::Sign(std::string_view privatePem, std::string_view data) {
    Pkey key = ReadPrivateKey(privatePem);
    std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
    unsigned char sig[64];
    size_t n = sizeof sig;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), sig, &n, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1)
        throw std::runtime_error("signing failed");
    return std::string(reinterpret_cast<char*>(sig), n);
}

}  // namespace core
