// A blocking loopback peer for channel tests: listens on 127.0.0.1 or ::1, accepts, reads and
// writes frames, every wait bounded.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace net::testing {

// Owns two descriptors: the listener, open for the object's whole life, and at most one accepted
// connection, where -1 stands for none. The constructor does all the listening setup, so port() is
// valid at once. The kernel completes handshakes into the listen queue by itself, so a client can
// connect before Accept is called, even from the same thread.
class LoopbackPeer {
  public:
    explicit LoopbackPeer(bool v6 = false) {
        _listener = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        if (_listener < 0) throw std::runtime_error("socket");
        int one = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (v6) {
            // The port stays zero in the value-initialised address, so bind picks a free one and
            // getsockname reads it back. No fixed port is needed, and peers alive together don't
            // collide.
            sockaddr_in6 a{};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_loopback;
            if (::bind(_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("bind");
            socklen_t len = sizeof a;
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&a), &len);
            _port = ntohs(a.sin6_port);
        } else {
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                throw std::runtime_error("bind");
            socklen_t len = sizeof a;
            ::getsockname(_listener, reinterpret_cast<sockaddr*>(&a), &len);
            _port = ntohs(a.sin_port);
        }
        if (::listen(_listener, 8) != 0) throw std::runtime_error("listen");
    }
    ~LoopbackPeer() {
        CloseConnection();
        if (_listener >= 0) ::close(_listener);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return _port; }

    // Accepts one connection; false when none arrives in time.
    bool Accept(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        pollfd p{_listener, POLLIN, 0};
        // Anything but 1 means no waiting connection: 0 is a timeout and -1 an error.
        if (::poll(&p, 1, static_cast<int>(timeout.count())) != 1) return false;
        // The old connection is dropped only once a new one is waiting, so an Accept that times
        // out leaves the current one usable.
        CloseConnection();
        _conn = ::accept(_listener, nullptr, nullptr);
        int one = 1;
        ::setsockopt(_conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return _conn >= 0;
    }
    // True when a connection is waiting to be accepted.
    bool Pending(std::chrono::milliseconds timeout) {
        // Polls without accepting, so the connection stays queued for a later Accept.
        pollfd p{_listener, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(timeout.count())) == 1;
    }

    void Write(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed connection into an error return instead of a SIGPIPE that would end the
            // test process.
            const ssize_t n = ::send(_conn, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("peer write");
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads exactly n bytes; throws when they do not arrive in time or the connection ends.
    std::vector<std::uint8_t> Read(std::size_t n,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::vector<std::uint8_t> out(n);
        std::size_t done = 0;
        // One deadline covers the whole read. With 5 s allowed and the first bytes after 2 s, the
        // next poll waits at most 3 s.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (done < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{_conn, POLLIN, 0};
            // The count is tested before poll because a negative timeout would make poll wait
            // without limit.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1)
                throw std::runtime_error("peer read timed out");
            const ssize_t got = ::recv(_conn, out.data() + done, n - done, 0);
            if (got <= 0) throw std::runtime_error("peer connection ended");
            done += static_cast<std::size_t>(got);
        }
        return out;
    }

    // One whole frame, length prefix included.
    std::vector<std::uint8_t> ReadFrame(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        // The prefix is big-endian and doesn't count itself: 00 00 0B DB gives 3035, a frame of
        // 3039 bytes in all. The timeout applies to the prefix and to the body separately.
        std::vector<std::uint8_t> frame = Read(4, timeout);
        const std::uint32_t len = (std::uint32_t{frame[0]} << 24) | (std::uint32_t{frame[1]} << 16) |
                                  (std::uint32_t{frame[2]} << 8) | frame[3];
        const auto body = Read(len, timeout);
        frame.insert(frame.end(), body.begin(), body.end());
        return frame;
    }

    // True when nothing arrives within the wait.
    bool Silent(std::chrono::milliseconds wait) {
        // Only a timeout gives 0. Data makes this false, and so does the other end closing, since
        // that also wakes poll. Nothing is consumed.
        pollfd p{_conn, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(wait.count())) == 0;
    }

    // Ends the peer's sending side; it can still read.
    void ShutdownWrite() { ::shutdown(_conn, SHUT_WR); }

    void CloseConnection() {
        if (_conn >= 0) ::close(_conn);
        // Resetting to -1 makes a second call harmless; otherwise it could close a descriptor
        // number already reused elsewhere.
        _conn = -1;
    }

  private:
    int _listener = -1;
    int _conn = -1;
    int _port = 0;
};

}  // namespace net::testing
