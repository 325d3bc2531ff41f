/*
 * Builds signed digest lists and checks which of them a TrustedDigests object accepts, using
 * Confirm to see whose digests are in force afterwards. The fixture supplies two key pairs and one
 * version 3 list, and the tests sign that list or smaller ones as they need. Lists arrive as
 * strings in the first two tests and as files beside their .sig files in the last.
 */
#include "core/trusted_digests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace core {
namespace {

// Takes plain content and hashes it here, so the cases can name readable bytes. Sign must be given
// exactly the string returned.
std::string ListOf(long long version, std::map<std::string, std::string> files) {
    DigestList list;
    list.version = version;
    for (auto& [key, content] : files) list.files[key] = TrustedDigests::Sha256Hex(content);
    return list.Serialize();
}

// GoogleTest builds a new fixture for each test, so the keys differ from test to test and a
// signature cannot be carried over.
class TrustedDigestsTest : public ::testing::Test {
  protected:
    TrustedDigests::KeyPair key = TrustedDigests::GenerateKeyPair();
    TrustedDigests::KeyPair other = TrustedDigests::GenerateKeyPair();
    std::string package = ListOf(3, {{"lua64/ui/login.lua", "login v1"},
                                     {"internal/script/loading.dll.txt", "dll"},
                                     {"lua64/ui/été.lua", "summer"}});
};

TEST_F(TrustedDigestsTest, ConfirmsOnlyListedBytesOfAVerifiedList) {
    TrustedDigests d(key.publicHex);
    ASSERT_TRUE(d.LoadPackageList(package, TrustedDigests::Sign(key.privatePem, package)));
    struct Case {
        const char* key;
        const char* bytes;
        bool confirmed;
    } cases[] = {
        {"lua64/ui/login.lua", "login v1", true},
        {"LUA64\\UI\\Login.lua", "login v1", true},  // keys are standardised
        {"lua64/ui/login.lua", "login v2", false},   // wrong digest
        {"lua64/ui/other.lua", "login v1", false},   // unlisted
        {"internal/script/loading.dll.txt", "dll", true},
        {"Lua64/UI/ÉTÉ.lua", "summer", true},  // with the same Unicode lower-casing as load paths
    };
    for (const auto& c : cases) EXPECT_EQ(d.Confirm(c.key, c.bytes), c.confirmed) << c.key << " " << c.bytes;
}

TEST_F(TrustedDigestsTest, RefusesBadSignaturesAndOlderDownloads) {
    std::string sig = TrustedDigests::Sign(key.privatePem, package);
    std::string tampered = package;
    // sig was made over the text before this change, and the copy differs from it by one
    // character.
    tampered[tampered.find("3")] = '4';
    struct Case {
        std::string publicKey, list, signature;
        bool ok;
    } packageCases[] = {
        {key.publicHex, package, sig, true},
        {key.publicHex, tampered, sig, false},   // bytes changed
        {other.publicHex, package, sig, false},  // another key
        {key.publicHex, package, TrustedDigests::Sign(other.privatePem, package), false},
        {key.publicHex, package, "", false},  // unsigned
        {"", package, sig, false},            // no key set
        {key.publicHex, "{\"version\":1}", TrustedDigests::Sign(key.privatePem, "{\"version\":1}"), false},
    };
    // Each case gets its own object, so a list accepted by an earlier case cannot make a later
    // Confirm succeed. The last case has a matching signature but is still refused, as its text
    // holds a version and no files.
    for (const auto& c : packageCases) {
        TrustedDigests d(c.publicKey);
        EXPECT_EQ(d.LoadPackageList(c.list, c.signature), c.ok) << c.list;
        EXPECT_EQ(d.Confirm("lua64/ui/login.lua", "login v1"), c.ok);
    }

    TrustedDigests d(key.publicHex);
    ASSERT_TRUE(d.LoadPackageList(package, sig));
    std::string older = ListOf(2, {{"lua64/ui/login.lua", "login v0"}});
    std::string newer = ListOf(3, {{"lua64/ui/login.lua", "login v2"}});
    EXPECT_FALSE(d.OfferDownloadedList(older, TrustedDigests::Sign(key.privatePem, older)));
    EXPECT_FALSE(d.OfferDownloadedList(newer, TrustedDigests::Sign(other.privatePem, newer)));
    // Neither refused offer may disturb the package list already in force.
    EXPECT_TRUE(d.Confirm("lua64/ui/login.lua", "login v1"));
    EXPECT_TRUE(
        d.OfferDownloadedList(newer, TrustedDigests::Sign(key.privatePem, newer)));  // same version is taken
    EXPECT_TRUE(d.Confirm("lua64/ui/login.lua", "login v2"));
    // An accepted download replaces the package list instead of merging with it, so the old bytes
    // stop matching.
    EXPECT_FALSE(d.Confirm("lua64/ui/login.lua", "login v1"));
}

TEST_F(TrustedDigestsTest, LoadsTheFilesBesideTheirSignatures) {
    auto dir = std::filesystem::temp_directory_path() / ("digests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [](const std::filesystem::path& p, const std::string& s) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // LoadFiles reads them.
        std::ofstream(p, std::ios::binary) << s;
    };
    write(dir / "pkg.json", package);
    write(dir / "pkg.json.sig", TrustedDigests::Sign(key.privatePem, package));
    TrustedDigests d(key.publicHex);
    d.LoadFiles((dir / "pkg.json").string(), (dir / "none.json").string());
    EXPECT_EQ(d.version(), 3);
    std::string newer = ListOf(5, {{"lua64/main.lua", "m"}});
    write(dir / "down.json", newer);
    write(dir / "down.json.sig", TrustedDigests::Sign(key.privatePem, newer));
    d.LoadFiles((dir / "pkg.json").string(), (dir / "down.json").string());
    EXPECT_EQ(d.version(), 5);
    EXPECT_TRUE(d.Confirm("Lua64/Main.lua", "m"));
    // Without its signature the package list cannot load, and the list held from the previous call
    // must go too.
    std::filesystem::remove(dir / "pkg.json.sig");
    d.LoadFiles((dir / "pkg.json").string(), (dir / "none.json").string());
    EXPECT_FALSE(d.hasList());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace core
