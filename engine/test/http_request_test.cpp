/*
 * Runs web requests against a local file server and checks what reaches the download handler.
 * SendWebRequest starts a transfer, and repeated Http::Wait and Http::Pump calls, or the steps of
 * a Player, carry it to its end. RecordingHandler logs the callbacks in order and can refuse or
 * throw on demand, so the same class serves the good and the failing transfers. A failed request
 * must carry an error text and must not report completion.
 */
#include "engine/http_request.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/player.h"
#include "engine/testing/http_file_server.h"

namespace {

using engine::Http;
using engine::WebRequest;
using engine::testing::HttpFileServer;

// Records what the engine hands a handler, in order.
class RecordingHandler : public engine::DownloadHandler {
  public:
    explicit RecordingHandler(std::size_t buffer = 1024) : DownloadHandler(buffer) {}
    // Logs the call before it may throw, so a throwing handler shows "data" in calls but keeps
    // body empty. Returning false asks for the transfer to stop: with refuseAfter = 10, a first
    // piece of 10 bytes or more is stored and then refused.
    bool ReceiveData(const std::uint8_t* data, int n) override {
        calls.push_back("data");
        if (throws) throw std::runtime_error("handler failure");
        body.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
        maxPiece = std::max(maxPiece, n);
        return body.size() < refuseAfter;
    }
    void ReceiveContentLengthHeader(std::uint64_t length) override {
        calls.push_back("length " + std::to_string(length));
    }
    void CompleteContent() override { calls.push_back("complete"); }

    std::vector<std::string> calls;
    std::string body;
    int maxPiece = 0;
    std::size_t refuseAfter = SIZE_MAX;
    bool throws = false;
};

// Pumps until the request is done, at most about ten seconds.
void PumpUntilDone(const std::shared_ptr<WebRequest>& request) {
    for (int i = 0; i < 1000 && !request->isDone(); ++i) {
        Http::Wait(10);
        Http::Pump();
    }
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(request->isDone());
}

// Merges equal neighbours, since the number of pieces depends on how the data arrives: length,
// data, data, complete becomes length, data, complete. A repeat that is not adjacent stays
// visible.
std::vector<std::string> Collapse(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (auto& c : calls)
        if (out.empty() || out.back() != c) out.push_back(c);
    return out;
}

TEST(HttpRequestThreaded, DeliversLengthThenPiecesThenCompletion) {
    HttpFileServer server;
    std::string content(100000, '\0');
    // The pattern runs through all 256 byte values, zero included, so code treating the content as
    // text would be noticed.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    server.AddFile("/file.bin", content);
    server.SetBehaviour("/moved", {HttpFileServer::Behaviour::Redirect, 0, "/file.bin"});

    // Both paths must look the same to the handler: the redirect is followed, and only the final
    // response's length is reported.
    for (const char* path : {"/file.bin", "/moved"}) {
        SCOPED_TRACE(path);
        auto request = WebRequest::Get(server.Url(path));
        auto handler = std::make_shared<RecordingHandler>(1024);
        request->SetDownloadHandler(handler);
        request->SetRequestHeader("X-Probe", "one");
        request->SendWebRequest();
        PumpUntilDone(request);
        EXPECT_EQ(request->error(), "");
        EXPECT_EQ(request->responseCode(), 200);
        // Response headers are found whatever the case of the name asked for.
        EXPECT_EQ(request->GetResponseHeader("CONTENT-length"), "100000");
        EXPECT_EQ(Collapse(handler->calls), (std::vector<std::string>{"length 100000", "data", "complete"}));
        EXPECT_EQ(handler->body, content);
        EXPECT_LE(handler->maxPiece, 1024);  // pieces never exceed the receive buffer
        EXPECT_EQ(server.Requests().back().headers["x-probe"], "one");
    }
    // Finished requests must not stay in the active list.
    EXPECT_EQ(Http::ActiveCount(), 0u);
}

TEST(HttpRequestThreaded, FailuresEndTheRequestWithoutCompletion) {
    HttpFileServer server;
    server.AddFile("/file.bin", std::string(50000, 'x'));
    server.SetBehaviour("/loop", {HttpFileServer::Behaviour::Redirect, 0, "/loop"});
    struct Case {
        const char* what;
        std::string url;
        std::size_t refuseAfter;
        bool throws = false;
    };
    const std::vector<Case> cases = {
        {"handler refuses", server.Url("/file.bin"), 10},
        // A handler's exception must not cross curl's C frames: it ends the transfer instead.
        {"handler throws", server.Url("/file.bin"), SIZE_MAX, true},
        {"redirect loop", server.Url("/loop"), SIZE_MAX},
        {"not http", "file:///etc/hostname", SIZE_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto request = WebRequest::Get(c.url);
        auto handler = std::make_shared<RecordingHandler>(1024);
        handler->refuseAfter = c.refuseAfter;
        handler->throws = c.throws;
        request->SetDownloadHandler(handler);
        request->SendWebRequest();
        PumpUntilDone(request);
        EXPECT_NE(request->error(), "");
        EXPECT_TRUE(std::find(handler->calls.begin(), handler->calls.end(), "complete") ==
                    handler->calls.end());
        // At most one piece of 1024 bytes may be stored: the refusing handler keeps its first
        // piece, and the throwing one keeps nothing.
        EXPECT_LE(handler->body.size(), 1024u);
    }
}

TEST(HttpRequestThreaded, TheFrameLoopPumpsRequests) {
    HttpFileServer server;
    server.AddFile("/f", "frame-pumped");
    engine::Player player;
    auto request = WebRequest::Get(server.Url("/f"));
    auto handler = std::make_shared<RecordingHandler>();
    request->SetDownloadHandler(handler);
    request->SendWebRequest();
    // Nothing here calls Http::Pump directly, so the request can only finish if Player::Step does
    // the pumping.
    for (int i = 0; i < 1000 && !request->isDone(); ++i) {
        Http::Wait(10);
        player.Step();
    }
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(handler->body, "frame-pumped");
}

TEST(HttpRequest, RefusesHeaderInjection) {
    auto request = WebRequest::Get("http://127.0.0.1:1/");
    // A line break in the value would end this header line and begin another, so the value is
    // refused when it is set. The request is never sent, hence no server.
    EXPECT_THROW(request->SetRequestHeader("Range", "bytes=0-\r\nX-Evil: 1"), std::invalid_argument);
}

}  // namespace
