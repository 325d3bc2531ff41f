// Unpacks zip packages into a folder, safely, and checks the unpacked files against the package's
// "MD5" digest manifest.
//
// Every entry name is checked before anything is written: a name that is rooted, carries a drive
// letter, a "." or ".." segment, or would reach outside the release folder through an existing link
// fails the unpack with an error that names it. Symbolic-link entries are written as plain files.
// The entry count, the total unpacked size, each large entry's inflation ratio and the free space
// left on the release folder's file system are capped (`UnzipLimits`), and an entry that inflates
// past its declared size fails.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace core {
class ThreadJob;
class ThreadManager;
}  // namespace core

namespace res {

// Caps on what one package may unpack to; settings can lower or raise them. The declared sizes are
// checked against them before anything is written, and an entry that inflates past its declared size
// fails as soon as it does.
struct UnzipLimits {
    std::uint64_t maxEntries = 200000;
    std::uint64_t maxTotalBytes = 2ull << 30;
    // Uncompressed over compressed size of one entry, for entries that inflate to more than
    // ratioFromBytes: real game data compresses far less than 100:1, a deflate bomb about 1000:1.
    std::uint64_t maxRatio = 100;
    std::uint64_t ratioFromBytes = 1ull << 20;
    // The package never fills the release folder's file system: this much free space stays.
    std::uint64_t freeSpaceReserve = 64ull << 20;

    // Setting keys of the build's settings file.
    static constexpr const char* kMaxEntriesKey = "unzipMaxEntries";
    static constexpr const char* kMaxTotalBytesKey = "unzipMaxTotalBytes";
    static constexpr const char* kMaxRatioKey = "unzipMaxRatio";
    static constexpr const char* kRatioFromBytesKey = "unzipRatioFromBytes";
    static constexpr const char* kFreeSpaceReserveKey = "unzipFreeSpaceReserve";

    // Reads the settings above from a settings object; members that are missing keep their defaults.
    // A member of the wrong type is an error.
    static UnzipLimits FromSettings(const nlohmann::json& settings);
};

// A failure of an unpack or of the manifest check; what() is the text the job record keeps.
class UnzipError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class LuaUnzipHelper {
  public:
    using ProgressCallBack = std::function<void(float)>;
    using EntryCallBack = std::function<void(const std::string& path)>;

    static constexpr std::size_t kCopyBufferSize = 10240;
    static constexpr const char* kManifestName = "MD5";

    // Unpacks the seekable stream into releasePath on the calling thread. After each entry (folder
    // entries included): onUnzip (entry path), progressCallBack (entries done / entry count), and the
    // event "UNZIP_PROGRESS". A stop request ends the unpack quietly. The stream stays open.
    static void StartUnzipJobSync(std::istream& zipContent, const std::string& releasePath,
                                  const ProgressCallBack& progressCallBack, const EntryCallBack& onUnzip,
                                  std::stop_token stop = {});
    // The same over bytes in memory.
    static void StartUnzipJobSync(std::span<const std::uint8_t> zipContent, const std::string& releasePath,
                                  const ProgressCallBack& progressCallBack, const EntryCallBack& onUnzip,
                                  std::stop_token stop = {});

    // Creates the release folder, deletes the files lying directly in it (logging each), then unpacks
    // the stream on a job of manager. The stream is shared with the job until it ends.
    static std::shared_ptr<core::ThreadJob> StartUnzipJob(core::ThreadManager& manager,
                                                          std::shared_ptr<std::istream> content,
                                                          const std::string& releasePath,
                                                          ProgressCallBack progressCallBack);
    // Unpacks the bytes on a job of manager, then checks the "MD5" manifest.
    static std::shared_ptr<core::ThreadJob> StartUnzipThreadJob(core::ThreadManager& manager,
                                                                std::vector<std::uint8_t> zipContent,
                                                                const std::string& releasePath,
                                                                ProgressCallBack progressCallBack);

    // The same on the application's ThreadManager (AppFacade); throws when none is registered.
    static std::shared_ptr<core::ThreadJob> StartUnzipJob(std::shared_ptr<std::istream> content,
                                                          const std::string& releasePath,
                                                          ProgressCallBack progressCallBack);
    static std::shared_ptr<core::ThreadJob> StartUnzipThreadJob(std::vector<std::uint8_t> zipContent,
                                                                const std::string& releasePath,
                                                                ProgressCallBack progressCallBack);

    // Checks the files under releasePath against its "MD5" manifest, raising
    // "CHECK_CONFIGMD5_PROGRESS" after each file. packageEntries are the names the package itself
    // carried: a manifest that is not among them counts as missing.
    static void CheckManifest(const std::string& releasePath, const std::vector<std::string>& packageEntries,
                              std::stop_token stop = {});

    // Unpack of bytes followed by the manifest check: the body of the bytes job.
    static void UnzipAndCheck(std::span<const std::uint8_t> zipContent, const std::string& releasePath,
                              const ProgressCallBack& progressCallBack, std::stop_token stop = {});

    // The caps every unpack uses (process-wide; start-up sets them from the settings).
    static void SetLimits(const UnzipLimits& limits);
    static UnzipLimits Limits();

    // Whether an entry name (already with "/" separators) may be joined to the release folder.
    static bool IsContainedEntryName(const std::string& name);
};

// The application's job manager (AppFacade); throws when none is registered.
core::ThreadManager& ApplicationThreadManager();

}  // namespace res
