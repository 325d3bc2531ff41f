/*
 * One background thread accepts loopback connections and serves them one after another, a single
 * request each, while the test's thread registers files and behaviours and reads back the request
 * log. The two sides share the maps and the log under mutex_. Handle reads a request head, records
 * it, copies what the path needs out of the maps and then chooses the answer: a scripted status or
 * redirect first, then 404 for an unknown path, then the whole file or a range of it.
 */
#include "engine/testing/http_file_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace engine::testing {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// send may accept only part of the data, so it is repeated from where it stopped. MSG_NOSIGNAL
// turns a client that has hung up into an error return instead of a SIGPIPE that would end the
// process; the rest is then dropped.
void SendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        default:
            return "Status";
    }
}

}  // namespace

HttpFileServer::HttpFileServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below, so several
    // servers can run side by side.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, since Serve uses listenFd_ at once.
    thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

HttpFileServer::~HttpFileServer() {
    // The thread is joined before the socket closes, so Serve never polls a closed descriptor. An
    // idle server notices the stop within about 20 ms, the poll timeout in Serve.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

std::string HttpFileServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpFileServer::AddFile(const std::string& path, std::string content) {
    std::lock_guard lock(mutex_);
    files_[path] = std::move(content);
}

void HttpFileServer::SetBehaviour(const std::string& path, Behaviour behaviour) {
    std::lock_guard lock(mutex_);
    behaviours_[path] = std::move(behaviour);
}

std::vector<HttpFileServer::Request> HttpFileServer::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpFileServer::Serve(std::stop_token stop) {
    while (!stop.stop_requested()) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // A client that stays silent for two seconds makes recv fail, so it cannot hold up the
        // only serving thread for good.
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        Handle(fd);
        ::close(fd);
    }
}

void HttpFileServer::Handle(int fd) {
    std::string head;
    char buf[4096];
    // The head may arrive in pieces, so reading goes on until the blank line or the size limit. A
    // connection that ends or times out earlier gets no answer and is not recorded.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        head.append(buf, static_cast<std::size_t>(n));
    }
    std::istringstream lines(head);
    std::string method, target, version, line;
    lines >> method >> target >> version;
    std::getline(lines, line);
    Request request{target, {}};
    // getline leaves the "\r" of each line ending in place, so the blank line after the headers
    // reads as "\r".
    while (std::getline(lines, line) && line != "\r") {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ')) value.erase(0, 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        // A header sent twice keeps its last value.
        request.headers[Lower(line.substr(0, colon))] = value;
    }

    std::string content;
    bool found = false;
    Behaviour behaviour;
    {
        // File and behaviour are copied so that the lock is free again before anything is sent.
        // Requests for unknown paths are recorded too.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (auto it = files_.find(target); it != files_.end()) {
            content = it->second;
            found = true;
        }
        if (auto it = behaviours_.find(target); it != behaviours_.end()) behaviour = it->second;
    }

    // Content-Length states the full body even when fewer bytes are sent, which is how a client
    // can tell a cut: a 10-byte body with cutAfter 4 announces 10 and sends 4.
    auto answer = [&](int status, const std::string& extra, const std::string& body, std::size_t sendBytes) {
        std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n" + extra +
                          "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        out.append(body, 0, std::min(sendBytes, body.size()));
        SendAll(fd, out);
    };

    // Status and redirect come before the check for a file, so they also work on paths that have
    // none.
    if (behaviour.kind == Behaviour::Status) return answer(behaviour.status, "", "error page", SIZE_MAX);
    if (behaviour.kind == Behaviour::Redirect)
        return answer(302, "Location: " + behaviour.location + "\r\n", "", SIZE_MAX);
    if (!found) return answer(404, "", "not found", SIZE_MAX);

    const std::size_t cut = behaviour.kind == Behaviour::CutShort ? behaviour.cutAfter : SIZE_MAX;
    auto range = request.headers.find("range");
    if (range == request.headers.end() || behaviour.kind == Behaviour::IgnoreRange)
        return answer(200, "", content, cut);
    // An open range keeps the default end: for 10 bytes, "bytes=5-" fills only first, last stays
    // 9, and bytes 5-9/10 are sent.
    std::size_t first = 0, last = content.empty() ? 0 : content.size() - 1;
    if (std::sscanf(range->second.c_str(), "bytes=%zu-%zu", &first, &last) < 1)
        return answer(400, "", "bad range", SIZE_MAX);
    // An empty file always ends here, so size() - 1 below cannot wrap round.
    if (first >= content.size())
        return answer(416, "Content-Range: bytes */" + std::to_string(content.size()) + "\r\n", "", SIZE_MAX);
    if (behaviour.kind == Behaviour::RangeFromZero) first = 0;
    last = std::min(last, content.size() - 1);
    const std::string part = content.substr(first, last - first + 1);
    answer(206,
           "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
               std::to_string(content.size()) + "\r\n",
           part, cut);
}

}  // namespace engine::testing
