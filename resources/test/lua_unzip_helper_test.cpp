/*
 * Checks the unzip helper's C++ interface with packages built in memory: progress, entry names,
 * links, limits, stop requests, digest manifests and jobs. UnzipTest unpacks into a release folder
 * inside a temporary one and stores raised events through a sink. The sink and the limits are set
 * through static calls and outlive a test, so TearDown puts both back. UnzipJobThreaded routes the
 * events to an event manager instead and runs jobs through a thread manager. Its tests wait for
 * the job first and then deliver the queued events on the main thread, where the handlers run.
 */
#include "resources/lua_unzip_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/event_manager.h"
#include "core/thread_manager.h"
#include "resources/main_thread_progress.h"
#include "resources/md5_helper.h"
#include "resources/res_events.h"
#include "resources/test/file_text.h"
#include "resources/test/log_capture.h"
#include "resources/test/test_folder.h"
#include "resources/test/zip_builder.h"

namespace fs = std::filesystem;
using res::LuaUnzipHelper;
using res::UnzipError;
using res::testing::ZipBuilder;
using res::testing::ZipEntrySpec;

using res::testing::ReadText;
using res::testing::WriteText;

namespace {

// Gives the digest in lower case, the form in which the manifest errors quote a computed digest;
// the helper itself returns upper case. The cast to unsigned char is needed because tolower is
// undefined for negative values.
std::string Md5Hex(const std::string& data) {
    std::string hex = res::MD5Helper::ComputeMD5(std::string_view(data));
    for (auto& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// Every regular file below root, as paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& root) {
    // The root must exist, or the iterator throws. Directory order is unspecified, so the result
    // is sorted to compare equal to a fixed list.
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), root).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

class UnzipTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = folder_.path();
        // Only the path is set here. The folder is not created, so an unpack has to make it.
        release_ = (root_ / "release").string();
        // The sink can be called from a job's thread, hence the lock. It captures this and must be
        // removed before the fixture is destroyed. An event whose value is not a float would make
        // any_cast throw.
        res::SetEventSink([this](const std::string& name, const std::any& value) {
            std::lock_guard lock(eventsMutex_);
            events_.emplace_back(name, std::any_cast<float>(value));
        });
    }
    void TearDown() override {
        res::SetEventSink(nullptr);
        LuaUnzipHelper::SetLimits({});
    }

    void Unzip(const std::vector<std::uint8_t>& zip, LuaUnzipHelper::ProgressCallBack progress = nullptr,
               LuaUnzipHelper::EntryCallBack onUnzip = nullptr) {
        // The stream only has to live until the call returns, because this form unpacks on the
        // calling thread.
        std::istringstream stream(std::string(zip.begin(), zip.end()));
        LuaUnzipHelper::StartUnzipJobSync(stream, release_, progress, onUnzip);
    }

    // Returns a copy made under the lock, so a caller can walk it while the sink goes on adding
    // events.
    std::vector<std::pair<std::string, float>> Events() {
        std::lock_guard lock(eventsMutex_);
        return events_;
    }

    res::testing::TestFolder folder_;
    fs::path root_;
    std::string release_;
    std::mutex eventsMutex_;
    std::vector<std::pair<std::string, float>> events_;
};

TEST_F(UnzipTest, ReportsProgressPerEntryIncludingFolders) {
    // The old text has 24 characters and the new one 5, so a write that did not truncate would
    // leave a tail behind.
    WriteText(fs::path(release_) / "a.txt", "an older and longer text");
    // The folder entry counts as a step of its own, which makes four steps of 0.25. Backslashes in
    // the last name act as separators: it is reported and written as sub/deep/c.txt.
    auto zip = ZipBuilder()
                   .Add("a.txt", "alpha")
                   .Add("sub/", "")
                   .Add({"sub/b.bin", std::string(5000, 'b'), false})
                   .Add("sub\\deep\\c.txt", "gamma")
                   .Build();
    std::vector<float> progress;
    std::vector<std::string> paths;
    Unzip(
        zip, [&](float p) { progress.push_back(p); }, [&](const std::string& p) { paths.push_back(p); });

    EXPECT_EQ(progress, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(paths, (std::vector<std::string>{release_ + "/a.txt", release_ + "/sub/",
                                               release_ + "/sub/b.bin", release_ + "/sub/deep/c.txt"}));
    auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].first, "UNZIP_PROGRESS");
        EXPECT_EQ(events[i].second, progress[i]);
    }
    EXPECT_EQ(ReadText(fs::path(release_) / "a.txt"), "alpha");  // replaced, not appended to
    EXPECT_EQ(ReadText(fs::path(release_) / "sub/b.bin"), std::string(5000, 'b'));
    EXPECT_EQ(ReadText(fs::path(release_) / "sub/deep/c.txt"), "gamma");
}

TEST_F(UnzipTest, EmptyArchiveCreatesOnlyTheFolder) {
    // Both callbacks share the counter, so zero means that neither ran, not even with a closing
    // 1.0.
    int calls = 0;
    Unzip(
        ZipBuilder().Build(), [&](float) { ++calls; }, [&](const std::string&) { ++calls; });
    EXPECT_TRUE(fs::is_directory(release_));
    EXPECT_TRUE(fs::is_empty(release_));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Events().empty());
}

// The list also holds names that would resolve to a place inside the folder, such as a/./evil.txt.
// A dot segment is enough for a refusal.
TEST_F(UnzipTest, RefusesEntriesThatLeadOutsideTheReleaseFolder) {
    const std::vector<std::string> hostile = {
        "../evil.txt", "/tmp/evil.txt", "a/../../evil.txt", "..\\evil.txt", "C:/evil.txt",
        "c:evil.txt",  "./evil.txt",    "a/./evil.txt",     "a/..",         "\\evil.txt",
    };
    for (const auto& name : hostile) {
        SCOPED_TRACE(name);
        // The whole test folder is emptied, not just the release folder. An entry such as
        // ../evil.txt would land beside the release folder, and the listing from the root would
        // show it.
        fs::remove_all(root_);
        fs::create_directories(root_);
        std::vector<std::string> seen;
        auto zip = ZipBuilder().Add("good.txt", "fine").Add(name, "evil").Build();
        try {
            Unzip(zip, nullptr, [&](const std::string& p) { seen.push_back(p); });
            ADD_FAILURE() << "no error";
        } catch (const UnzipError& e) {
            // The error quotes the name as it stands in the archive, before any change of
            // separators.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        // The entry before stays; nothing else exists anywhere under the test folder.
        EXPECT_EQ(FilesBelow(root_), std::vector<std::string>{"release/good.txt"});
        // The refused entry must not reach the entry callback either.
        EXPECT_EQ(seen, std::vector<std::string>{release_ + "/good.txt"});
    }
}

TEST_F(UnzipTest, NeverWritesThroughLinks) {
    fs::create_directories(root_ / "outside");
    fs::create_directories(release_);
    // One link leads to a folder outside, the other to a file that does not exist yet. Writing
    // through the second would create target.txt, which is what the check further down looks for.
    fs::create_directory_symlink(root_ / "outside", fs::path(release_) / "linkdir");
    fs::create_symlink(root_ / "outside" / "target.txt", fs::path(release_) / "linkfile");

    // A symbolic-link entry becomes a plain file holding the link text; an existing link at an
    // entry's path is replaced, not followed.
    Unzip(ZipBuilder().Add({"ln", "/etc/passwd", false, true}).Add("linkfile", "data").Build());
    // symlink_status examines the path itself. Plain status would follow a link and could report a
    // regular file for one that was still in place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(release_) / "ln")));
    EXPECT_EQ(ReadText(fs::path(release_) / "ln"), "/etc/passwd");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(release_) / "linkfile")));
    EXPECT_FALSE(fs::exists(root_ / "outside" / "target.txt"));

    // A folder that is a link out of the release folder is refused.
    EXPECT_THROW(Unzip(ZipBuilder().Add("linkdir/x.txt", "evil").Build()), UnzipError);
    EXPECT_TRUE(fs::is_empty(root_ / "outside"));
}

TEST_F(UnzipTest, CapsAndBadArchivesFail) {
    const std::string zeros(1 << 20, '\0');
    // Each case overrides just the limits it needs, and the others keep their defaults. A
    // ratioFromBytes of 0 removes the floor below which the ratio is not enforced, and a reserve
    // of ~0 is more free space than a disk can have.
    struct Case {
        const char* what;
        res::UnzipLimits limits;
        std::vector<std::uint8_t> zip;
    };
    const std::vector<Case> cases = {
        {"total size", {.maxTotalBytes = 64 * 1024}, ZipBuilder().Add("bomb.bin", zeros).Build()},
        {"ratio", {.maxRatio = 100, .ratioFromBytes = 0}, ZipBuilder().Add("bomb.bin", zeros).Build()},
        {"free space", {.freeSpaceReserve = ~0ull}, ZipBuilder().Add("a.txt", "alpha").Build()},
        {"entry count", {.maxEntries = 2}, ZipBuilder().Add("a", "1").Add("b", "2").Add("c", "3").Build()},
        {"longer than declared",
         {},
         ZipBuilder().Add({"lie.bin", std::string(50000, 'x'), true, false, 100}).Build()},
        {"not an archive", {}, std::vector<std::uint8_t>(300, 0x5a)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LuaUnzipHelper::SetLimits(c.limits);
        EXPECT_THROW(Unzip(c.zip), UnzipError);
        // The release folder is not emptied between cases, so this sum includes what earlier cases
        // left. It may not exist at all if a case failed early.
        std::uintmax_t total = 0;
        if (fs::exists(release_))
            for (auto& e : fs::recursive_directory_iterator(release_))
                if (e.is_regular_file()) total += e.file_size();
        EXPECT_LE(total, 64u * 1024) << "a capped entry was written out in full";
    }
}

// Bytes written under the release folder.
std::uintmax_t WrittenBytes(const fs::path& folder) {
    // A folder that was never created counts as zero bytes.
    std::uintmax_t total = 0;
    if (fs::exists(folder))
        for (auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file()) total += e.file_size();
    return total;
}

TEST_F(UnzipTest, TheDefaultLimitsStopADeflateBombEarly) {
    const std::string bomb(200u << 20, '\0');  // 200 MiB of zeros deflate to about 200 KB
    struct Case {
        const char* what;
        ZipEntrySpec entry;
    };
    // The three cases hold the same data and differ in the size the entry declares. The unpack
    // must stop in each of them, so it cannot depend on the declared size alone.
    const std::vector<Case> cases = {
        {"declared honestly", {"bomb.bin", bomb}},
        {"declared as 1 MiB", {"bomb.bin", bomb, true, false, 1u << 20}},
        {"declared as 0 bytes", {"bomb.bin", bomb, true, false, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto zip = ZipBuilder().Add(ZipEntrySpec(c.entry)).Build();
        // Guards the premise of the test: 200 MiB out of less than 400 KiB is a ratio above 512.
        ASSERT_LT(zip.size(), 400u * 1024);
        LuaUnzipHelper::SetLimits({});
        EXPECT_THROW(Unzip(zip), UnzipError);
        // Some output may remain after the error, but it must stay under 10 MiB of the 200.
        EXPECT_LT(WrittenBytes(release_), 10u << 20);
        // Emptied so that each case is measured alone, and so that the exact size check after the
        // loop sees only small.bin.
        fs::remove_all(release_);
    }
    // Ordinary data under the ratio floor still unpacks at any ratio.
    LuaUnzipHelper::SetLimits({});
    EXPECT_NO_THROW(Unzip(ZipBuilder().Add("small.bin", std::string(1u << 20, '\0')).Build()));
    EXPECT_EQ(WrittenBytes(release_), 1u << 20);
}

TEST_F(UnzipTest, LimitsComeFromSettings) {
    // A key that is not a limit is ignored even though its value is a string. Limits without a key
    // keep their defaults.
    auto limits = res::UnzipLimits::FromSettings(nlohmann::json{{"unzipMaxTotalBytes", 10}, {"other", "x"}});
    EXPECT_EQ(limits.maxTotalBytes, 10u);
    EXPECT_EQ(limits.maxEntries, res::UnzipLimits{}.maxEntries);
    EXPECT_EQ(res::UnzipLimits{}.maxTotalBytes, 2ull << 30);
    // This assigns a whole new set, so the total of 10 bytes from above is gone. With it, the 4
    // MiB entry below could not pass.
    limits = res::UnzipLimits::FromSettings(
        nlohmann::json{{"unzipMaxRatio", 5000}, {"unzipRatioFromBytes", 0}, {"unzipFreeSpaceReserve", 0}});
    EXPECT_EQ(limits.maxRatio, 5000u);
    EXPECT_EQ(limits.ratioFromBytes, 0u);
    EXPECT_EQ(limits.freeSpaceReserve, 0u);
    // A raised ratio cap lets a highly compressible entry through.
    LuaUnzipHelper::SetLimits(limits);
    // Deflate cannot shrink data much beyond 1000 to 1, so a cap of 5000 is out of reach even for
    // zeros and with no floor.
    EXPECT_NO_THROW(Unzip(ZipBuilder().Add("zeros.bin", std::string(4u << 20, '\0')).Build()));
    // A known key with a value of the wrong type is an error and does not fall back to the
    // default.
    EXPECT_THROW(res::UnzipLimits::FromSettings(nlohmann::json{{"unzipMaxRatio", "big"}}),
                 std::invalid_argument);
}

TEST_F(UnzipTest, StopRequestsEndTheUnpackQuietly) {
    auto zip = ZipBuilder().Add("a.txt", "alpha").Add("b.txt", "beta").Build();
    {
        std::stop_source stop;
        stop.request_stop();
        LuaUnzipHelper::StartUnzipJobSync(std::span<const std::uint8_t>(zip), release_, nullptr, nullptr,
                                          stop.get_token());
        // is_empty throws for a missing path, so this also shows that the folder was created
        // although the stop came first.
        EXPECT_TRUE(fs::is_empty(release_));
        EXPECT_TRUE(Events().empty());
    }
    {
        // A stop asked for during the first entry's callbacks leaves the second entry out.
        std::stop_source stop;
        std::vector<float> progress;
        LuaUnzipHelper::StartUnzipJobSync(
            std::span<const std::uint8_t>(zip), release_,
            [&](float p) {
                progress.push_back(p);
                stop.request_stop();
            },
            nullptr, stop.get_token());
        // The entry in progress is completed, with its event and its file. Its value is 0.5
        // because the second entry still counts in the total.
        EXPECT_EQ(progress, std::vector<float>{0.5f});
        EXPECT_EQ(FilesBelow(release_), std::vector<std::string>{"a.txt"});
        EXPECT_EQ(Events().size(), 1u);
    }
}

TEST_F(UnzipTest, ManifestCheck) {
    const std::string a = "first file", b = "second file";
    auto manifestOf = [](nlohmann::json items) { return items.dump(); };
    struct Case {
        const char* what;
        std::string manifest;       // "" leaves the manifest out of the package
        std::string expectedError;  // "" for success; "<R>" stands for the release folder
        std::vector<float> events;
    };
    // X in the first case is replaced in the loop by the upper-case digest. The size of 3 given
    // for d/b.txt is wrong, as the text has 11 bytes, and the case still passes: size is not
    // compared. Check events come after each file that passes, so with two listed files and the
    // second missing only 0.5 is raised.
    const std::vector<Case> cases = {
        {"digest in upper case passes",
         manifestOf(
             {{{"name", "a.txt"}, {"md5", "X"}}, {{"name", "d/b.txt"}, {"md5", Md5Hex(b)}, {"size", 3}}}),
         "",
         {0.5f, 1.0f}},
        {"listed file missing",
         manifestOf({{{"name", "a.txt"}, {"md5", Md5Hex(a)}}, {{"name", "gone.txt"}, {"md5", Md5Hex(a)}}}),
         "config data lost <R>/gone.txt",
         {0.5f}},
        {"digest differs",
         manifestOf({{{"name", "d/b.txt"}, {"md5", "ABCDEF"}}}),
         "config data Md5 error d/b.txt" + Md5Hex(b) + " ABCDEF",
         {}},
        {"empty manifest", "[]", "", {}},
        {"name outside the folder",
         manifestOf({{{"name", "../a.txt"}, {"md5", Md5Hex(a)}}}),
         "config data lost <R>/../a.txt",
         {}},
        {"not a list", "{\"name\": 1}", "malformed digest manifest <R>/MD5", {}},
        {"manifest not in the package", "", "config data lost <R>/MD5", {}},
    };
    // Taken by copy, because the manifest and the expected error are edited below.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(release_);
        {
            std::lock_guard lock(eventsMutex_);
            events_.clear();
        }
        std::string upper = Md5Hex(a);
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(ch));
        if (auto pos = c.manifest.find("\"X\""); pos != std::string::npos)
            c.manifest.replace(pos, 3, '"' + upper + '"');
        ZipBuilder zip;
        zip.Add("a.txt", a).Add("d/b.txt", b);
        // This leftover would pass as an empty manifest if it were read. The expected error shows
        // that only a manifest from the package itself counts.
        if (c.manifest.empty())
            WriteText(fs::path(release_) / "MD5", "[]");  // left from an earlier unpack
        else
            zip.Add("MD5", c.manifest);
        auto bytes = zip.Build();

        // Stays empty when nothing is thrown, which matches the empty text of the successful
        // cases.
        std::string error;
        try {
            LuaUnzipHelper::UnzipAndCheck(bytes, release_, nullptr);
        } catch (const UnzipError& e) {
            error = e.what();
        }
        if (auto pos = c.expectedError.find("<R>"); pos != std::string::npos)
            c.expectedError.replace(pos, 3, release_);
        EXPECT_EQ(error, c.expectedError);
        // The unpack raises its own progress events through the same sink, so the check events are
        // picked out by name.
        std::vector<float> checks;
        for (auto& [name, value] : Events())
            if (name == "CHECK_CONFIGMD5_PROGRESS") checks.push_back(value);
        EXPECT_EQ(checks, c.events);
        EXPECT_EQ(ReadText(fs::path(release_) / "a.txt"), a);  // nothing rolled back
    }
}

// Waits (bounded) until the job has finished.
void WaitFor(const std::shared_ptr<core::ThreadJob>& job) {
    // Waits at least ten seconds before giving up. A failed ASSERT leaves only this helper, and
    // the calling test runs on.
    for (int i = 0; i < 10000 && !job->finished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job->finished());
}

class UnzipJobThreaded : public UnzipTest {
  protected:
    void SetUp() override {
        // The base fixture installs its storing sink first, and the routing set afterwards takes
        // its place. In the other order the handlers here would get no events.
        UnzipTest::SetUp();
        engine::Logger::SetMainThread();
        res::RouteEventsTo(&events);
        events.RegisterEvent("UNZIP_PROGRESS", [this](const std::any& p) {
            delivered.emplace_back(std::this_thread::get_id(), std::any_cast<float>(p));
        });
    }
    void TearDown() override {
        // The routing holds a pointer to a member, so it is taken away before the fixture is
        // destroyed.
        res::RouteEventsTo(nullptr);
        UnzipTest::TearDown();
    }
    core::EventManager events;
    core::ThreadManager jobs;
    // The thread that ran the handler, with the value it received.
    std::vector<std::pair<std::thread::id, float>> delivered;
};

TEST_F(UnzipJobThreaded, StreamJobClearsLooseFilesThenUnpacksOnItsThread) {
    WriteText(fs::path(release_) / "stale.txt", "old");
    WriteText(fs::path(release_) / "keep/inner.txt", "kept");
    res::testing::LogCapture log;
    auto zip = ZipBuilder().Add("a.txt", "alpha").Add("b/c.txt", "gamma").BuildString();
    // Written on the job's thread and read here only after the job has finished.
    std::thread::id progressThread;
    // The job reads the stream after this statement is over, so the stream is handed over as a
    // shared pointer and not as a reference to a local.
    auto job = LuaUnzipHelper::StartUnzipJob(jobs, std::make_shared<std::istringstream>(zip), release_,
                                             [&](float) { progressThread = std::this_thread::get_id(); });
    // The loose file is gone before the job starts; the subfolder stays.
    EXPECT_FALSE(fs::exists(fs::path(release_) / "stale.txt"));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{release_ + " Delete Remain File: " + release_ + "/stale.txt"});
    WaitFor(job);
    EXPECT_FALSE(job->error());
    EXPECT_NE(progressThread, std::this_thread::get_id());
    EXPECT_EQ(ReadText(fs::path(release_) / "keep/inner.txt"), "kept");
    EXPECT_EQ(ReadText(fs::path(release_) / "b/c.txt"), "gamma");

    // The progress events reach the handlers on this (the main) thread, at the hand-over, in order.
    EXPECT_TRUE(delivered.empty());
    res::DeliverRaisedEvents();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0], std::make_pair(std::this_thread::get_id(), 0.5f));
    EXPECT_EQ(delivered[1], std::make_pair(std::this_thread::get_id(), 1.0f));
}

TEST_F(UnzipJobThreaded, ScriptCallbacksRunOnTheMainThreadAtTheDrain) {
    std::vector<std::pair<std::thread::id, float>> calls;
    // The wrapper queues each call until the drain, whereas the unwrapped callback in the test
    // above ran on the job's thread. The vector needs no lock, since it is both filled and read on
    // the main thread.
    auto callback = res::OnMainThread([&](float p) { calls.emplace_back(std::this_thread::get_id(), p); });
    auto zip = ZipBuilder().Add("a.txt", "alpha").Add("b.txt", "beta").BuildString();
    auto job =
        LuaUnzipHelper::StartUnzipJob(jobs, std::make_shared<std::istringstream>(zip), release_, callback);
    WaitFor(job);
    EXPECT_TRUE(calls.empty());  // nothing ran on the job's thread
    res::DeliverRaisedEvents();
    const auto main = std::this_thread::get_id();
    EXPECT_EQ(calls, (std::vector<std::pair<std::thread::id, float>>{{main, 0.5f}, {main, 1.0f}}));
}

TEST_F(UnzipJobThreaded, BytesJobKeepsTheManifestFailure) {
    engine::Logger::DeliverQueued();  // what earlier jobs logged goes out first
    res::testing::LogCapture log;
    // A digest of 00 can never match, so the files unpack and the check then fails.
    auto zip = ZipBuilder().Add("a.txt", "alpha").Add("MD5", R"([{"name":"a.txt","md5":"00"}])").Build();
    auto job = LuaUnzipHelper::StartUnzipThreadJob(jobs, zip, release_, nullptr);
    WaitFor(job);
    // The job keeps the exception and does not let it escape its thread. Rethrowing it here shows
    // that its type and text survive.
    ASSERT_TRUE(job->error());
    try {
        std::rethrow_exception(job->error());
    } catch (const UnzipError& e) {
        EXPECT_EQ(std::string(e.what()), "config data Md5 error a.txt" + Md5Hex("alpha") + " 00");
    }
    // The error was logged on the job's thread and waits in a queue, so the capture sees it only
    // after this call.
    engine::Logger::DeliverQueued();
    ASSERT_EQ(log.errors.size(), 1u) << ::testing::PrintToString(log.errors);
    // rfind with position 0 tests just the start of the text, so this is a prefix check.
    EXPECT_EQ(log.errors[0].rfind("Job Exception: ", 0), 0u);
}

}  // namespace
