// A small HTTP/1.1 file server on loopback for tests: serves files from memory, honours "Range", and
// can be told to misbehave per path (ignore the range, answer a range that starts elsewhere, fail with
// a status, redirect, or cut the body short).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::testing {

class HttpFileServer {
  public:
    struct Behaviour {
        enum Kind { Normal, IgnoreRange, RangeFromZero, Status, Redirect, CutShort } kind = Normal;
        int status = 0;            // Status: the answer's status
        std::string location;      // Redirect: the target path
        std::size_t cutAfter = 0;  // CutShort: body bytes sent before the connection closes
    };
    struct Request {
        std::string path;
        std::map<std::string, std::string> headers;  // names in lower case
    };

    HttpFileServer();  // listens on 127.0.0.1, on a free port
    ~HttpFileServer();
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const;

    void AddFile(const std::string& path, std::string content);
    void SetBehaviour(const std::string& path, Behaviour behaviour);
    std::vector<Request> Requests();

  private:
    void Serve(std::stop_token stop);
    void Handle(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, Behaviour> behaviours_;
    std::vector<Request> requests_;
    std::jthread thread_;
};

}  // namespace engine::testing
