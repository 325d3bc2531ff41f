// The trusted digest list: which bytes of code that arrives as data may run.
//
// A list is JSON {"version": N, "files": {"<key>": "<sha256 hex>"}} with a detached Ed25519 signature
// of its exact bytes beside it (<list>.sig, 64 raw bytes). The list in the application package is the
// base; a downloaded list in the persistent data folder replaces it when its signature verifies and
// its version is not lower. Keys are standardised paths (lower case, "/"). The public key is a setting
// (64 hex digits); private keys stay with the tools.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct DigestList {
    long long version = 0;
    std::map<std::string, std::string> files;  // standardised key -> lower-case sha256 hex

    // std::nullopt (and the reason in *error) when the bytes are no valid list.
    static std::optional<DigestList> Parse(std::string_view json, std::string* error = nullptr);
    // Canonical bytes of the list (keys sorted), as the tools write it.
    std::string Serialize() const;
};

class TrustedDigests {
  public:
    // No key or a malformed key: nothing verifies, so nothing is confirmed.
    explicit TrustedDigests(std::string publicKeyHex = {});

    // The package's list; replaces whatever was held. False (and logged) when it is unsigned,
    // wrongly signed or malformed: then no list is held.
    bool LoadPackageList(std::string_view list, std::string_view signature);
    // A downloaded list; taken when it verifies and its version is not lower than the held list's.
    bool OfferDownloadedList(std::string_view list, std::string_view signature);
    // Both from files: <package>/assets/data/digests.json and <persistent>/data/digests.json, each
    // with its ".sig" beside it. A missing downloaded list is no error. False (and logged, naming the
    // file) when the package's list or its signature cannot be read or the list is not trusted.
    bool LoadFiles(const std::string& packageListPath, const std::string& downloadedListPath);

    // Whether bytes are what the list gives for key (standardised first). An unlisted key, a wrong
    // digest, or no list at all is no.
    bool Confirm(std::string_view key, std::string_view bytes) const;
    // The same for bytes whose SHA-256 digest (lower-case hex) the caller has computed.
    bool ConfirmDigest(std::string_view key, std::string_view sha256Hex) const;
    std::optional<std::string> Expected(std::string_view key) const;
    bool hasList() const { return list_.has_value(); }
    long long version() const { return list_ ? list_->version : -1; }

    // The process-wide list the readers use (an empty list until one is installed).
    static std::shared_ptr<const TrustedDigests> Current();
    static void Install(std::shared_ptr<const TrustedDigests> digests);

    // Helpers shared with the tools.
    static std::string Key(std::string_view path);  // lower case, "\" -> "/"
    static std::string Sha256Hex(std::string_view bytes);
    static bool Verify(std::string_view publicKeyHex, std::string_view data, std::string_view signature);
    // Whether the text is an Ed25519 public key: 64 hex digits that encode a point of the curve; the
    // reason in *why when not.
    static bool IsValidPublicKey(std::string_view publicKeyHex, std::string* why = nullptr);
    struct KeyPair {
        std::string privatePem;
        std::string publicHex;
    };
    // Throws std::runtime_error on failure.
    static KeyPair GenerateKeyPair();
    static std::string Sign(std::string_view privatePem, std::string_view data);
    static std::string PublicKeyOf(std::string_view privatePem);

  private:
    std::string publicKeyHex_;
    std::optional<DigestList> list_;
};

}  // namespace core
