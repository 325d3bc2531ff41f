/*
 * Tests the resuming download handler from C++, both through real transfers from a loopback server
 * and by calling its receive methods directly. The fixture collects events from the process-wide
 * sink into events_, and its Download helper sends one request and pumps the HTTP layer until it
 * is done. The threaded tests vary what is on disk and how the server answers, then compare the
 * Range header and the resulting file. The other two send nothing: one replaces the clock to get
 * exact speeds, the other writes to a device that refuses data.
 */
#include "resources/download_handler_file_range.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/testing/http_file_server.h"
#include "resources/res_events.h"
#include "resources/test/file_text.h"
#include "resources/test/test_folder.h"

namespace fs = std::filesystem;
using engine::Http;
using engine::WebRequest;
using engine::testing::HttpFileServer;
using res::DownloadHandlerFileRange;
using Behaviour = HttpFileServer::Behaviour;

using res::testing::ReadText;
using res::testing::WriteText;

namespace {

class DownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = folder.path();
        content_.resize(300000);
        // Mixing in i >> 8 makes neighbouring 256-byte blocks differ, so data written at the wrong
        // offset does not compare equal by chance.
        for (std::size_t i = 0; i < content_.size(); ++i)
            content_[i] = static_cast<char>((i * 31) ^ (i >> 8));
        // The sink captures this and is shared by the process, so it must not outlive the fixture.
        // The cast throws if an event carries something other than a std::string.
        res::SetEventSink([this](const std::string& name, const std::any& p) {
            events_.emplace_back(name, std::any_cast<std::string>(p));
        });
    }
    void TearDown() override {
        res::SetEventSink(nullptr);
        // A test may install a clock that refers to its own local variable, so the clock is reset
        // along with the sink.
        DownloadHandlerFileRange::SetClock(nullptr);
    }

    // Runs one download of url into path; returns the handler after completion.
    std::shared_ptr<DownloadHandlerFileRange> Download(const std::string& url, const fs::path& path,
                                                       std::shared_ptr<WebRequest>* out = nullptr) {
        auto request = WebRequest::Get(url);
        auto handler = DownloadHandlerFileRange::New(path.string(), request, nullptr);
        // The handler has to be attached before the request is sent, so that it is there to
        // receive the first bytes.
        request->SetDownloadHandler(handler);
        request->SendWebRequest();
        // The loop is bounded, so a transfer that stalls fails the expectation below instead of
        // hanging the run.
        for (int i = 0; i < 1000 && !request->isDone(); ++i) {
            Http::Wait(10);
            Http::Pump();
        }
        EXPECT_TRUE(request->isDone());
        if (out) *out = request;
        return handler;
    }

    res::testing::TestFolder folder;
    fs::path folder_;
    std::string content_;
    std::vector<std::pair<std::string, std::string>> events_;
};

// The loopback server runs on a thread of its own.
class DownloadThreaded : public DownloadTest {};

TEST_F(DownloadThreaded, ResumesAndRefusesAnswersThatWouldCorruptTheFile) {
    struct Case {
        const char* what;
        std::size_t localBytes;  // a correct prefix of the content already on disk
        Behaviour behaviour;
        std::string rangeSent;  // "" when no Range header may be sent
        bool completes;         // whether the file ends as the whole content
    };
    // When the range is ignored, the full 300000 bytes come back and must replace the 1000 local
    // ones; appending them would leave 301000. A partial answer from the wrong offset is refused
    // and the old prefix stays. A request from byte 300000 lies past the last byte, 299999, so the
    // 416 answer means the file is already whole.
    const std::vector<Case> cases = {
        {"fresh download", 0, {}, "", true},
        {"resume after 1000 bytes", 1000, {}, "bytes=1000-", true},
        {"server ignores the range", 1000, {Behaviour::IgnoreRange}, "bytes=1000-", true},
        {"partial answer from the wrong place", 1000, {Behaviour::RangeFromZero}, "bytes=1000-", false},
        {"file already complete (416)", 300000, {}, "bytes=300000-", true},
        {"error status 400", 1000, {Behaviour::Status, 400}, "bytes=1000-", false},
        {"error status 400, no local file", 0, {Behaviour::Status, 400}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case starts with an empty request log, which the count of exactly
        // one request below depends on.
        HttpFileServer server;
        server.AddFile("/pkg.zip", content_);
        server.SetBehaviour("/pkg.zip", c.behaviour);
        const fs::path path = folder_ / "pkg.zip";
        fs::remove(path);
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the handler looks at the file. With localBytes 0 this still creates an empty
        // file, for which no Range header may be sent.
        std::ofstream(path, std::ios::binary) << content_.substr(0, c.localBytes);

        std::shared_ptr<WebRequest> request;
        auto handler = Download(server.Url("/pkg.zip"), path, &request);
        // This must be an ASSERT, as the next statement indexes the first request.
        ASSERT_EQ(server.Requests().size(), 1u);
        auto headers = server.Requests()[0].headers;
        EXPECT_EQ(headers.count("range") ? headers["range"] : "", c.rangeSent);
        if (c.completes) {
            EXPECT_EQ(ReadText(path), content_);
        } else {
            EXPECT_EQ(ReadText(path), content_.substr(0, c.localBytes));  // nothing written
        }
        // The 416 case is left out here: its file is whole, but nothing was transferred that could
        // set the size or the progress.
        if (c.completes && c.localBytes < content_.size()) {
            EXPECT_EQ(request->error(), "");
            EXPECT_EQ(handler->FileSize(), static_cast<std::int64_t>(content_.size()));
            EXPECT_FLOAT_EQ(handler->DownloadProgress(), 1.0f);
        }
    }
}

TEST_F(DownloadThreaded, InterruptedDownloadResumesToAnIdenticalFile) {
    HttpFileServer server;
    server.AddFile("/pkg.zip", content_);
    // The server stops after 123457 bytes, which must stay on disk although the request ends with
    // an error. The second run then needs only the remaining 176543.
    server.SetBehaviour("/pkg.zip", {Behaviour::CutShort, 0, "", 123457});
    const fs::path path = folder_ / "pkg.zip";
    std::shared_ptr<WebRequest> request;
    Download(server.Url("/pkg.zip"), path, &request);
    EXPECT_NE(request->error(), "");
    EXPECT_EQ(fs::file_size(path), 123457u);

    server.SetBehaviour("/pkg.zip", {});
    auto handler = Download(server.Url("/pkg.zip"), path, &request);
    EXPECT_EQ(request->error(), "");
    // localFileSize keeps the size found at the start, even after the file has grown to 300000
    // bytes.
    EXPECT_EQ(handler->localFileSize(), 123457);
    EXPECT_EQ(ReadText(path), content_);
}

TEST_F(DownloadTest, ProgressAndSpeedFollowTheClock) {
    double now = 10.0;
    // The clock is in place before the handler exists, so no reading of real time can get into the
    // speeds. It captures now by reference, and assigning to now moves time on.
    DownloadHandlerFileRange::SetClock([&] { return now; });
    std::vector<std::pair<float, float>> reports;
    auto request = WebRequest::Get("http://127.0.0.1:1/unused");
    auto handler = DownloadHandlerFileRange::New((folder_ / "f").string(), request,
                                                 [&](float p, float s) { reports.emplace_back(p, s); });
    int started = 0;
    handler->StartDownloadEvent = [&] { ++started; };
    EXPECT_EQ(handler->DownloadProgress(), 0.0f);

    handler->ReceiveContentLengthHeader(8192);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(handler->FileSize(), 8192);
    std::vector<std::uint8_t> piece(4097, 1);
    now = 10.5;
    // The 1024 bytes are not lost to the speed: they count towards the next sample, which gives
    // (1024 + 512) / 1 s = 1536 bytes/s, or 1.5 in units of 1024.
    ASSERT_TRUE(handler->ReceiveData(piece.data(), 1024));  // under a second: no new sample
    EXPECT_EQ(handler->Speed(), 0.0f);
    now = 11.0;
    ASSERT_TRUE(handler->ReceiveData(piece.data(), 512));  // 1536 bytes in 1 s
    EXPECT_FLOAT_EQ(handler->Speed(), 1.5f);
    now = 13.0;
    // 4097 bytes in 2 s are 2048.5 bytes/s. The expected 2.0 shows that the half byte is dropped
    // before the division by 1024, as 2048.5 / 1024 would be about 2.0005.
    ASSERT_TRUE(handler->ReceiveData(piece.data(), 4097));  // 2048.5 bytes/s
    EXPECT_FLOAT_EQ(handler->Speed(), 2.0f);
    // There is one report for each piece, including the first, which gave no new speed sample.
    // Index 1 is therefore the second piece, with 1536 of 8192 bytes received.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FLOAT_EQ(reports[1].first, 1536.0f / 8192.0f);
    EXPECT_FLOAT_EQ(reports[1].second, 1.5f);

    handler->CompleteContent();
    EXPECT_EQ(handler->Speed(), 0.0f);
    handler->Dispose();  // a second clean-up does nothing
    // The sum is 5633 bytes, less than the announced 8192; completing early keeps what was
    // written.
    EXPECT_EQ(fs::file_size(folder_ / "f"), 1024u + 512 + 4097);
}

TEST_F(DownloadTest, FailedWriteRaisesTheEventAndStops) {
    auto request = WebRequest::Get("http://127.0.0.1:1/unused");
    DownloadHandlerFileRange handler("/dev/full", request, nullptr);
    std::vector<std::uint8_t> piece(100, 7);
    // No length header came first, so ReceiveData must cope without one. The failure is reported
    // twice, by the false result and by the event.
    EXPECT_FALSE(handler.ReceiveData(piece.data(), 100));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].first, "WRITE_FILE_ERROR");
    EXPECT_NE(events_[0].second, "");
    EXPECT_EQ(handler.curFileSize(), 0);  // lost bytes are not counted
}

}  // namespace
