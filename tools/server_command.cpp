// vtool server: a small game server for tests and the demo. It listens on a loopback address only and
// speaks the client's frame format: it echoes each message, or answers from a JSON file of rules,
// optionally gzips its replies, and can write every reply one byte at a time (kHelp below).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net/gzip_compresser.h"
#include "net/tcp_stream_co_dec.h"
#include "net/wire_format.h"
#include "tools/command.h"

namespace tools {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Set by the signal handler and read by the accept loop and every connection thread, so one signal
// ends them all. An atomic flag is all the handler touches, as little else may be done inside a
// signal handler.
std::atomic<bool> gStop{false};
void OnSignal(int) {
    gStop = true;
}

// The options named here and in kHelp are matched one by one in RunServer, so a new option needs
// all three places.
constexpr const char* kUsage =
    "server [--host 127.0.0.1|::1|localhost] [--port N] [--replies rules.json] [--gzip] [--bytewise] "
    "[--lifetime SECONDS] [--max-connections N]";

// The defaults quoted in this text (port 0, 600 seconds, 16 connections) repeat the initial values
// in Options and must change with them.
constexpr const char* kHelp =
    R"(A game server for tests and the demo, on a loopback address only. It reads the client's frames
(4-byte length, 34-byte header, session id, body; integers big-endian) and echoes each message, or
answers it from a rules file. It prints "vtool server listening on <host> port <port>" once it listens,
and stops on SIGINT or SIGTERM or when its lifetime ends.
  --host H             127.0.0.1 (default), ::1 or localhost; nothing else
  --port N             0 to 65535; 0 (default) picks a free port, printed when listening
  --replies FILE       answer from the rules file FILE (below)
  --gzip               gzip every reply's body and set bit 0 of its flag
  --bytewise           write every reply one byte at a time
  --lifetime SECONDS   end after this many seconds, 1 or more (default 600)
  --max-connections N  connections served at once, 1 or more (default 16); more are closed at once

The rules file is JSON:
  {"echo": true,                   messages that match no rule are echoed (default true)
   "rules": [{"msgID": 100,         the first rule whose msgID matches answers (absent: any message)
              "replies": [{"msgID": 101, "data": "pong", "gzip": true}, ...],
              "close": false}]}     close the connection after the replies
A reply takes every header field, the session id and the body of the request unless it sets them:
"userID", "msgID", "roomID", "requestID", "sequence", "apkVersion", "resVersion", "dataVersion"
(32-bit whole numbers), "flag" (0 to 255), "sessionID" and "data" (texts); "gzip" (true or false)
sets bit 0 of the flag and gzips the body; "corruptGzip" sets bit 0 and sends a body that is not gzip.
A rules file with an error is reported with its name and where the error lies.
Exit status: 0 done, 1 failed (cannot listen, bad rules file), 2 bad command line.
)";

// Filled once by RunServer before any thread starts; connection threads then read it by const
// reference without a lock.
struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::optional<std::string> replies;
    bool gzip = false;
    bool bytewise = false;
    int lifetime = 600;  // seconds; the server always ends by itself
    int maxConnections = 16;
};

// One decoded frame. The strings and bytes are copies, so a Request does not depend on the
// framer's chunk staying alive.
struct Request {
    net::FrameHeader header;
    std::string sessionID;
    Bytes body;
};

// An empty msgID matches any message. Replies are kept as JSON, already passed by CheckReply, and
// are merged with the request only when a message arrives. A rule with no replies answers with
// silence, even when echo is on.
struct Rule {
    std::optional<std::int32_t> msgID;
    std::vector<nlohmann::json> replies;
    bool close = false;
};

// The default value, with echo on and no rules, is what the server runs with when no --replies is
// given.
struct Script {
    bool echo = true;
    std::vector<Rule> rules;
};

// The reply fields that set a 32-bit header field, and the field each sets.
struct IntField {
    // The name is the JSON key, and the member pointer lets one loop set whichever header field
    // goes with it.
    const char* name;
    std::int32_t net::FrameHeader::*member;
};
// Used both by CheckReply and by EncodeReply, so a row added here is range-checked and applied at
// once. The flag is handled apart because it is a single byte.
constexpr IntField kIntFields[] = {
    {"userID", &net::FrameHeader::userID},         {"msgID", &net::FrameHeader::msgID},
    {"roomID", &net::FrameHeader::roomID},         {"requestID", &net::FrameHeader::requestID},
    {"sequence", &net::FrameHeader::sequence},     {"apkVersion", &net::FrameHeader::apkVersion},
    {"resVersion", &net::FrameHeader::resVersion}, {"dataVersion", &net::FrameHeader::dataVersion}};

// Throws on the first bad field, with where as the start of the message. Absent fields are fine,
// as EncodeReply then takes the request's value. EncodeReply converts without checking again, so a
// field it learns to read needs its check here.
void CheckReply(const nlohmann::json& reply, const std::string& where) {
    if (!reply.is_object()) throw std::runtime_error(where + " must be an object");
    for (const IntField& field : kIntFields) {
        const char* name = field.name;
        if (reply.contains(name)) {
            const auto& v = reply.at(name);
            // The type test comes first so that a text is reported with this message and not with
            // the JSON library's own conversion error. A number written as 100.0 is refused too,
            // since it is parsed as a float.
            if (!v.is_number_integer() || v.get<std::int64_t>() < INT32_MIN ||
                v.get<std::int64_t>() > INT32_MAX)
                throw std::runtime_error(where + ": \"" + name + "\" must be a 32-bit whole number");
        }
    }
    if (reply.contains("flag") &&
        (!reply.at("flag").is_number_integer() || reply.at("flag").get<std::int64_t>() < 0 ||
         reply.at("flag").get<std::int64_t>() > 255))
        throw std::runtime_error(where + ": \"flag\" must be a whole number from 0 to 255");
    for (const char* name : {"sessionID", "data"})
        if (reply.contains(name) && !reply.at(name).is_string())
            throw std::runtime_error(where + ": \"" + name + "\" must be a text");
    // The limit counts bytes of UTF-8, not characters; the frame header has only one byte for this
    // length.
    if (reply.contains("sessionID") &&
        reply.at("sessionID").get<std::string>().size() > static_cast<std::size_t>(net::kMaxSessionIdBytes))
        throw std::runtime_error(where + ": \"sessionID\" is longer than " +
                                 std::to_string(net::kMaxSessionIdBytes) + " bytes");
    for (const char* name : {"gzip", "corruptGzip"})
        if (reply.contains(name) && !reply.at(name).is_boolean())
            throw std::runtime_error(where + ": \"" + name + "\" must be true or false");
}

// The rules file, checked whole at start, so a bad reply never surfaces mid-connection.
Script LoadScript(const std::string& path) {
    const nlohmann::json doc = ReadJsonFile(path);
    if (!doc.is_object()) throw std::runtime_error(path + ": the rules file must be a JSON object");
    Script script;
    if (doc.contains("echo") && !doc.at("echo").is_boolean())
        throw std::runtime_error(path + ": \"echo\" must be true or false");
    // The type was checked just above because value() falls back to the default only for an absent
    // key and throws on a value of the wrong type. The other value() calls below rely on the same
    // order.
    script.echo = doc.value("echo", true);
    if (doc.contains("rules") && !doc.at("rules").is_array())
        throw std::runtime_error(path + ": \"rules\" must be an array");
    std::size_t ruleNumber = 0;
    for (const auto& r : doc.value("rules", nlohmann::json::array())) {
        // Counted from 1, so an error in the second reply of the first rule starts "rules.json:
        // rule 1, reply 2".
        const std::string where = path + ": rule " + std::to_string(++ruleNumber);
        if (!r.is_object()) throw std::runtime_error(where + " must be an object");
        Rule rule;
        if (r.contains("msgID")) {
            // Wrapping the number in a one-field object reuses the 32-bit check for replies, so
            // the get on the next line cannot be out of range.
            CheckReply(nlohmann::json{{"msgID", r.at("msgID")}}, where);
            rule.msgID = r.at("msgID").get<std::int32_t>();
        }
        if (r.contains("replies") && !r.at("replies").is_array())
            throw std::runtime_error(where + ": \"replies\" must be an array");
        std::size_t replyNumber = 0;
        for (const auto& reply : r.value("replies", nlohmann::json::array())) {
            CheckReply(reply, where + ", reply " + std::to_string(++replyNumber));
            rule.replies.push_back(reply);
        }
        if (r.contains("close") && !r.at("close").is_boolean())
            throw std::runtime_error(where + ": \"close\" must be true or false");
        rule.close = r.value("close", false);
        script.rules.push_back(std::move(rule));
    }
    return script;
}

// Expects a frame without its 4-byte length prefix and with at least the 34 header bytes, since
// p[33] is read before any length is compared. Throws if the session id would run past the end.
Request ParseRequest(const net::ByteChunk& body) {
    const std::uint8_t* p = body.data();
    // The last header byte is the session id's length. In a 41-byte frame with 5 here, 5 is within
    // 41 - 34 = 7, so the id is bytes 34 to 38 and the body is the last 2 bytes.
    const std::int32_t n = p[33];
    if (n > body.length() - net::kFrameHeaderSize)
        throw std::runtime_error("frame shorter than its session id");
    Request r;
    // Values are matched to the header's fields by position: five integers at 0 to 16, the flag
    // byte at 20, then three integers at 21, 25 and 29. These last are not aligned, hence the
    // byte-wise reader.
    r.header = {net::ReadInt32BE(p),      net::ReadInt32BE(p + 4),  net::ReadInt32BE(p + 8),
                net::ReadInt32BE(p + 12), net::ReadInt32BE(p + 16), p[20],
                net::ReadInt32BE(p + 21), net::ReadInt32BE(p + 25), net::ReadInt32BE(p + 29)};
    r.sessionID.assign(reinterpret_cast<const char*>(p + 34), static_cast<std::size_t>(n));
    r.body.assign(p + 34 + n, p + body.length());
    return r;
}

// Starts from the request and lays the reply's fields over it, so an empty object gives a plain
// echo. gzipAll is the --gzip option, and a reply's own "gzip" overrides it, even with false.
Bytes EncodeReply(const Request& req, const nlohmann::json& reply, bool gzipAll) {
    net::FrameHeader h = req.header;
    // Bit 0 marks a gzipped body, so it is not inherited: a request flag of 3 becomes 2, and goes
    // back to 3 only if this reply is gzipped. The other bits are echoed.
    h.flag = static_cast<std::uint8_t>(h.flag & ~1);
    for (const auto& [name, member] : kIntFields)
        if (reply.contains(name)) h.*member = reply.at(name).get<std::int32_t>();
    // Replaces the whole byte, and runs before the gzip step so that the step can still add bit 0:
    // "flag" 4 with "gzip" true is sent as 5.
    if (reply.contains("flag")) h.flag = reply.at("flag").get<std::uint8_t>();
    const std::string session = reply.value("sessionID", req.sessionID);
    Bytes body = req.body;
    if (reply.contains("data")) {
        const std::string data = reply.at("data").get<std::string>();
        body.assign(data.begin(), data.end());
    }
    // Tested before "gzip", so it wins when both are set. The junk text replaces "data" as well,
    // giving a client a marked body that fails to unpack.
    if (reply.value("corruptGzip", false)) {
        h.flag |= 1;
        const std::string junk = "this is not gzip data";
        body.assign(junk.begin(), junk.end());
    } else if (reply.value("gzip", gzipAll)) {
        h.flag |= 1;
        body = net::GZipCompresser::Compress(body);
    }
    net::BytesAllocator pool;
    net::ByteChunk frame = net::EncodeFrame(h, session, body, pool);
    // Copied out so that the result does not depend on pool, which ends with this function.
    return Bytes(frame.data(), frame.data() + frame.length());
}

// Returns false as soon as a send fails, possibly after part of the frame has gone out, so the
// caller has to give up the connection.
bool WriteAll(int fd, const Bytes& bytes, bool bytewise) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take fewer bytes than offered, so the loop goes on from done. With bytewise, a
        // 50-byte frame takes 50 calls, which makes the client reassemble it from small pieces.
        const std::size_t step = bytewise ? 1 : bytes.size() - done;
        const ssize_t n = ::send(fd, bytes.data() + done, step, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Runs on the connection's own thread and owns fd, which it closes on every way out of the loop.
// The framer lives as long as the connection because a frame may be spread over several reads.
void Serve(int fd, const Options& options, const Script& script, std::stop_token stop) {
    net::TcpStreamCoDec framer;
    std::uint8_t buf[4096];
    bool open = true;
    while (open && !stop.stop_requested() && !gStop) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms timeout bounds how long an idle connection takes to notice a stop request or
        // a signal.
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0) break;
        if (ready == 0) continue;
        const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
        // 0 means the client closed its side, and a negative value is an error; both end the
        // connection quietly.
        if (got <= 0) break;
        try {
            framer.Decode(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(got)));
            // One read can hold several frames, so all complete ones are answered before polling
            // again; otherwise they would wait until the client sent more. An empty chunk means
            // the rest is still to come.
            while (open) {
                net::ByteChunk frame = framer.GetReceivedObject();
                if (!frame) break;
                const Request req = ParseRequest(frame);
                const Rule* rule = nullptr;
                // The first match wins, so a rule without msgID hides every rule after it.
                for (const auto& r : script.rules)
                    if (!r.msgID || *r.msgID == req.header.msgID) {
                        rule = &r;
                        break;
                    }
                std::vector<nlohmann::json> replies;
                if (rule)
                    replies = rule->replies;
                else if (script.echo)
                    replies.emplace_back(nlohmann::json::object());
                for (const auto& reply : replies)
                    if (!WriteAll(fd, EncodeReply(req, reply, options.gzip), options.bytewise)) open = false;
                // Frames already received behind this one are left unanswered.
                if (rule && rule->close) open = false;
            }
        } catch (const std::exception& e) {
            // A bad frame costs only its own connection. The exception must not leave the thread's
            // function, as that would terminate the whole server.
            std::fprintf(stderr, "vtool server: dropping connection: %s\n", e.what());
            break;
        }
    }
    ::close(fd);
}

// Only loopback addresses: this server is for tests and the demo on this machine.
sockaddr_storage LoopbackAddress(const std::string& host, int port, socklen_t& len) {
    // Zeroed, so the address fields not set below, such as the IPv6 scope, are 0. v4 and v6 are
    // two views of this one storage.
    sockaddr_storage storage{};
    // Mapped directly, with no name lookup, so localhost means IPv4 here whatever the machine's
    // hosts file says.
    const std::string literal = host == "localhost" ? "127.0.0.1" : host;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    if (inet_pton(AF_INET, literal.c_str(), &v4->sin_addr) == 1) {
        if ((ntohl(v4->sin_addr.s_addr) >> 24) != 127)
            throw UsageError("--host " + host + " is not a loopback address");
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
        // bind gets the size that belongs to the family, not that of the larger storage.
        len = sizeof *v4;
    } else if (inet_pton(AF_INET6, literal.c_str(), &v6->sin6_addr) == 1) {
        if (!IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr))
            throw UsageError("--host " + host + " is not a loopback address");
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        len = sizeof *v6;
    } else {
        throw UsageError("--host " + host + " is not a loopback address");
    }
    return storage;
}

// Everything that can be wrong with the command line or the rules file is found before a socket is
// opened, so those errors have nothing to clean up. An option given twice keeps its last value.
int RunServer(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--host")
            options.host = OptionValue(args, i);
        else if (option == "--port")
            options.port = static_cast<int>(ParseWhole(option, OptionValue(args, i), 0, 65535));
        else if (option == "--replies")
            options.replies = OptionValue(args, i);
        else if (option == "--gzip")
            options.gzip = true;
        else if (option == "--bytewise")
            options.bytewise = true;
        else if (option == "--lifetime")
            options.lifetime = static_cast<int>(ParseWhole(option, OptionValue(args, i), 1, 1 << 30));
        else if (option == "--max-connections")
            options.maxConnections = static_cast<int>(ParseWhole(option, OptionValue(args, i), 1, 1 << 16));
        else
            throw UsageError("unknown option " + option);
    }
    const Script script = options.replies ? LoadScript(*options.replies) : Script{};

    socklen_t len = 0;
    sockaddr_storage address = LoopbackAddress(options.host, options.port, len);
    const int listener = ::socket(address.ss_family, SOCK_STREAM, 0);
    if (listener < 0) throw std::runtime_error("socket: " + std::string(std::strerror(errno)));
    int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The backlog of 16 is the queue of connections not yet accepted and has nothing to do with
    // --max-connections.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), len) != 0 || ::listen(listener, 16) != 0) {
        // Taken before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        ::close(listener);
        throw std::runtime_error("cannot listen on " + options.host + " port " +
                                 std::to_string(options.port) + ": " + reason);
    }
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
    // Read back from the socket because with port 0 the system picks the number only at bind.
    const int port =
        ntohs(address.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                                           : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    // Installed before the listening line is printed, so a script that reads the line and signals
    // straight away still gets an orderly stop.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);
    std::printf("vtool server listening on %s port %d\n", options.host.c_str(), port);
    // Output to a pipe is buffered, so without the flush a test waiting for this line to learn the
    // port would not see it.
    std::fflush(stdout);

    // done is shared with the thread, which sets it after Serve returns. Destroying a jthread
    // requests a stop and joins, so removing a Connection also ends its thread.
    struct Connection {
        std::shared_ptr<std::atomic<bool>> done;
        std::jthread thread;
    };
    // Declared after options and script, which the threads use by reference, so on any way out the
    // threads are joined before those two are destroyed.
    std::list<Connection> connections;
    // The steady clock keeps the lifetime right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.lifetime);
    while (!gStop && std::chrono::steady_clock::now() < end) {
        // Done before accepting, so finished connections do not count towards the limit. Their
        // threads have left Serve, so the join hardly waits.
        connections.remove_if([](const Connection& c) { return c.done->load(); });
        pollfd p{listener, POLLIN, 0};
        // Timeouts and calls interrupted by a signal both go back to the loop's condition, where
        // the lifetime and gStop are looked at.
        if (::poll(&p, 1, 100) != 1) continue;
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        // With a limit of 16, the 17th client is accepted and closed at once, so it sees an end of
        // stream instead of hanging in the backlog.
        if (static_cast<int>(connections.size()) >= options.maxConnections) {
            ::close(fd);
            continue;
        }
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto done = std::make_shared<std::atomic<bool>>(false);
        // fd and done are captured by value because they are locals of this loop pass; options and
        // script outlive the thread.
        connections.push_back({done, std::jthread([fd, &options, &script, done](std::stop_token stop) {
                                   Serve(fd, options, script, stop);
                                   *done = true;
                               })});
    }
    // Elements are destroyed one after another, each waiting for its thread. When the lifetime
    // ends with 16 idle connections, each may need up to 100 ms to leave poll, about 1.6 seconds
    // in all.
    connections.clear();  // stops and joins every connection
    ::close(listener);
    return 0;
}

// A namespace-scope object whose constructor adds the command during static initialisation, so
// this file has to be linked in for the command to exist.
RegisterCommand reg("server", {kUsage, kHelp, RunServer});

}  // namespace
}  // namespace tools
