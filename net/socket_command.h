// What a socket completion hands to the main thread: one small record on a channel's command queue.
#pragma once

#include <asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <system_error>
#include <vector>

#include "net/bytes_allocator.h"

namespace net {

// One socket and what belongs to it alone. After it is made, only the I/O thread touches it.
struct SocketBox {
    SocketBox(asio::io_context& io, std::size_t receiveBufferSize) : socket(io), recvBuffThread(receiveBufferSize) {}
    asio::ip::tcp::socket socket;
    bool closed = false;
    // Target of the one receive outstanding on this socket; it lives as long as that receive.
    std::vector<std::uint8_t> recvBuffThread;
};
using SocketRef = std::shared_ptr<SocketBox>;

struct SocketCommand {
    enum class Type {
        NOP = 0,
        SEND_DATA = 1,
        RECEIVE_DATA = 2,
        SEND_EXCEPTION = 3,
        RECEIVE_EXCEPTION = 4,
        ON_CONNECT_FINISH = 5,
        ON_CONNECT_FAILED = 6,
        ON_SERVER_ACTIVE_CLOSE = 7,
    };

    Type DataType = Type::NOP;
    SocketRef ConnectSocket;  // the socket the operation ran on; compared by identity
    ByteChunk Data;           // RECEIVE_DATA
    std::int32_t SendBytesNum = 0;
    std::error_code Exception;

    void Dispose() {
        DataType = Type::NOP;
        ConnectSocket.reset();
        Data.Dispose();
        SendBytesNum = 0;
        Exception.clear();
    }
};

}  // namespace net
