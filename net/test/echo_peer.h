// A loopback peer that echoes whatever arrives, for channel tests and benchmarks: it accepts up to
// the given number of connections, each echoed on a thread of its own from a buffer made when the
// connection is accepted, so nothing is allocated while bytes flow.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace net::testing {

class EchoPeer {
  public:
    explicit EchoPeer(int connections = 1) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::listen(listener_, connections + 4);
        acceptor_ = std::jthread([this, connections] {
            for (int i = 0; i < connections; ++i) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0) return;
                echoes_.emplace_back([fd] {
                    int one = 1;
                    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    std::vector<char> buf(65536);
                    for (ssize_t n; (n = ::recv(fd, buf.data(), buf.size(), 0)) > 0;) {
                        for (ssize_t sent = 0; sent < n;) {
                            const ssize_t k =
                                ::send(fd, buf.data() + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
                            if (k <= 0) {
                                ::close(fd);
                                return;
                            }
                            sent += k;
                        }
                    }
                    ::close(fd);
                });
            }
        });
    }
    ~EchoPeer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
    }
    EchoPeer(const EchoPeer&) = delete;
    EchoPeer& operator=(const EchoPeer&) = delete;

    int port = 0;

  private:
    int listener_ = -1;
    std::vector<std::jthread> echoes_;  // joined after the acceptor: declared first, destroyed last
    std::jthread acceptor_;
};

}  // namespace net::testing
