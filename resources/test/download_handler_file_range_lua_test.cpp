/*
 * Drives a resumable file download from Lua against a loopback HTTP server and checks what a
 * script sees of it: properties, callbacks, bus events and argument errors. SetUp publishes the
 * server's URL and defines the Lua function Begin, which leaves request, handler, progress and
 * started behind as Lua globals. A download test calls Begin to wire up and send the request, then
 * RunDownload to step frames until it is done, and then asserts on those globals from a further
 * chunk. Begin has to come first, because RunDownload polls the global request.
 */
#include "resources/download_handler_file_range_lua.h"

#include <gtest/gtest.h>

#include "binding/lua_error.h"
#include "engine/http_request.h"
#include "engine/testing/http_file_server.h"
#include "resources/test/file_text.h"
#include "resources/test/script_bus_fixture.h"

namespace res {
namespace {

using engine::testing::HttpFileServer;

// The loopback server runs on a thread of its own.
class DownloadLuaThreaded : public testing::ScriptBusTest {
  protected:
    void SetUp() override {
        ScriptBusTest::SetUp();
        content.resize(200000);
        // The low byte of i * 7 repeats after 256 bytes, so i >> 9 is mixed in to change the
        // pattern from one 512-byte block to the next. Bytes 0 and 256 are both 0 but byte 512 is
        // 1, so a block written at a wrong offset shows up when the file is compared.
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7) ^ (i >> 9));
        server.AddFile("/pkg.zip", content);
        lua.SetGlobal("url", server.Url("/pkg.zip"));
        // The script's download: started by Begin, followed frame by frame until the request is done.
        lua.DoString(R"(
            function Begin(path)
                progress, started = {}, 0
                request = WebRequest.Get(url)
                handler = DownloadHandlerFileRange.New(path, request, function(p, speed)
                    progress[#progress + 1] = p
                    assert(type(speed) == "number")
                end)
                handler.StartDownloadEvent = function() started = started + 1 end
                assert(type(handler.StartDownloadEvent) == "function")
                assert(handler.DownloadProgress == 0 and handler.FileSize == 0)
                request.downloadHandler = handler
                assert(request.downloadHandler == handler)
                request:SendWebRequest()
            end
        )",
                     "download");
    }
    // The condition is Lua text over the global request, so it follows whichever request the last
    // Begin created. Callers assert on the result, since the checks after it mean nothing for an
    // unfinished transfer.
    bool RunDownload() {
        return FramesUntil("request.isDone", [] { engine::Http::Wait(10); });
    }

    std::string content;
    HttpFileServer server;
};

TEST_F(DownloadLuaThreaded, ScriptResumesADownloadFrameByFrame) {
    // The local file is a true prefix of the content, so 1000 bytes on disk must turn into a
    // request for "bytes=1000-".
    folder.Write("pkg.zip", content.substr(0, 1000));
    lua.SetGlobal("path", folder.Path("pkg.zip"));
    lua.DoString(R"(
        Begin(path)
        assert(request:GetRequestHeader("Range") == "bytes=1000-", request:GetRequestHeader("Range"))
    )",
                 "begin");
    ASSERT_TRUE(RunDownload());
    // FileSize is the size of the whole file, 200000, and not the 199000 bytes this request still
    // had to fetch. Progress must not go backwards and must end at exactly 1.
    lua.DoString(R"(
        assert(request.error == "" and request.responseCode == 206, request.error)
        assert(started == 1, started)
        assert(handler.FileSize == 200000, handler.FileSize)
        assert(#progress >= 1 and progress[#progress] == 1 and handler.DownloadProgress == 1)
        for i = 2, #progress do assert(progress[i] >= progress[i - 1]) end
        assert(handler.Speed == 0)  -- cleaned up by the completion
        handler:Dispose()           -- a second clean-up does nothing
        handler.StartDownloadEvent = nil
        assert(handler.StartDownloadEvent == nil)
    )",
                 "done");
    // Equality with the full content shows that the 199000 new bytes were appended after the old
    // 1000, with no gap or overlap.
    EXPECT_EQ(testing::ReadText(folder.Path("pkg.zip")), content);
}

TEST_F(DownloadLuaThreaded, FailedWriteReachesTheScriptsThroughTheBus) {
    // /dev/full is a Linux device that can be opened but refuses writes with "no space left",
    // which gives a write error without filling a disk.
    lua.DoString(R"(
        Begin("/dev/full")
        EVTM.dispatch = function(k, p)
            events[#events + 1] = {k, p}
            error("a handler that fails")  -- logged; it does not unwind through the transfer
        end
    )",
                 "begin");
    ASSERT_TRUE(RunDownload());
    lua.DoString(R"(
        assert(#events == 1 and events[1][1] == "WRITE_FILE_ERROR", #events)
        assert(type(events[1][2]) == "string" and #events[1][2] > 0)
        assert(request.error ~= "" and #progress == 0)
    )",
                 "failed");
    // One message matches the single error raised by the replaced dispatch function.
    EXPECT_EQ(Messages(engine::LogType::Exception).size(), 1u);
}

TEST_F(DownloadLuaThreaded, ScriptCallbackErrorsAreLoggedAndTheDownloadGoesOn) {
    lua.SetGlobal("path", folder.Path("fresh.zip"));
    // StartDownloadEvent is replaced after Begin has sent the request. This relies on the callback
    // running later, during the frames of RunDownload.
    lua.DoString(R"(
        Begin(path)
        assert(request:GetRequestHeader("Range") == "")
        handler.StartDownloadEvent = function() error("start failed") end
    )",
                 "begin");
    ASSERT_TRUE(RunDownload());
    lua.DoString("assert(request.error == '' and handler.DownloadProgress == 1)", "done");
    EXPECT_EQ(testing::ReadText(folder.Path("fresh.zip")), content);
    auto exceptions = Messages(engine::LogType::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_NE(exceptions[0].find("start failed"), std::string::npos) << exceptions[0];

    // Arguments the constructor cannot use are Lua errors.
    EXPECT_THROW(
        lua.DoString("DownloadHandlerFileRange.New(folder .. '/no/such/dir/f', request, nil)", "bad"),
        binding::LuaError);
    // The globals request and path are still valid here, so the string in the second place is what
    // makes the constructor raise.
    EXPECT_THROW(lua.DoString("DownloadHandlerFileRange.New(path, 'not a request', nil)", "bad"),
                 binding::LuaError);
}

// The messages a script gets for wrong arguments and a wrong object, as the scripts have always seen
// them. Setters run from the class's __newindex, so their messages carry no line.
TEST_F(DownloadLuaThreaded, WrongArgumentsGiveTheArgumentErrors) {
    // A colon call does not count the object as an argument, so the table in SetRequestHeader('a',
    // {}) is reported as #2. A dot call such as Abort(5) puts 5 in the object's place, and it
    // becomes #1.
    const std::pair<const char*, const char*> cases[] = {
        {"WebRequest.Get({})", "s:1: bad argument #1 to 'Get' (string expected, got table)"},
        {"WebRequest.Get(url):SetRequestHeader('a', {})",
         "s:1: bad argument #2 to 'SetRequestHeader' (string expected, got table)"},
        {"WebRequest.Get(url):GetResponseHeader()",
         "s:1: bad argument #1 to 'GetResponseHeader' (string expected, got no value)"},
        {"WebRequest.Get(url).Abort(5)", "s:1: bad argument #1 to 'Abort' (WebRequest expected, got number)"},
        {"WebRequest.Get(url).downloadHandler = 5",
         "bad argument #2 to '?' (DownloadHandler expected, got number)"},
        {"WebRequest.Get(url).isDone = true", "s:1: WebRequest has no writable member 'isDone'"},
        {"local r = WebRequest.Get(url) DownloadHandlerFileRange.New(path, r, nil).Dispose(r)",
         "s:1: bad argument #1 to 'Dispose' (DownloadHandlerFileRange expected, got WebRequest)"},
    };
    lua.SetGlobal("path", folder.Path("x"));
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(call);
        // The chunk name "=s" makes Lua print the name as plain "s", which is where the "s:1:"
        // prefix comes from. A call that unexpectedly succeeds stores 'none' and so fails the
        // comparison.
        lua.DoString(
            std::string("local ok, e = pcall(function() ") + call + " end) message = ok and 'none' or e",
            "=s");
        EXPECT_EQ(lua.GetGlobal<std::string>("message").value_or("?"), message);
    }
}

}  // namespace
}  // namespace res
