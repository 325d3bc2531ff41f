// One client connection to the game server: an asynchronous connect under a watch, a queue of
// outgoing frames with one send outstanding (carrying every queued frame that fits in 64 KiB, whole
// and in order), one outstanding receive of up to recvBufferSize bytes, and delivery of each received
// message to the host's callbacks.
//
// Socket completions run on the I/O thread and only queue SocketCommand records; everything else
// (state, framing, decoding, logging, callbacks) happens on the main thread inside Tick.
#pragma once

#include <asio/ip/address.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/containers/ring_queue.h"
#include "net/bytes_allocator.h"
#include "net/gzip_decompresser.h"
#include "net/socket_command.h"
#include "net/tcp_stream_co_dec.h"
#include "net/wire_format.h"

namespace net {

// Turns a host name into its addresses; the default asks the system resolver.
using Resolver = std::function<std::vector<asio::ip::address>(const std::string& host)>;

// The last IPv6 address when there is one, else the first IPv4 address; none for an empty list.
std::optional<asio::ip::address> ChooseAddress(const std::vector<asio::ip::address>& addresses);

// The name used in log lines for a socket error ("ConnectionReset", ...).
std::string SocketErrorName(const std::error_code& error);

class TcpChannel : public std::enable_shared_from_this<TcpChannel> {
  public:
    enum class ConnectionState { STOPPED = 0, CONNECTING = 1, CONNECTED = 2 };

    static constexpr std::int32_t ConnectTimeout = 5;  // seconds

    using OnRevDataDelegate = std::function<void(
        std::int32_t userID, std::int32_t msgID, std::int32_t roomeID, std::int32_t requestID,
        std::int32_t sequence, std::int32_t flag, std::int32_t apkVersion, std::int32_t resVersion,
        std::int32_t dataVersion, const std::string& sessionID, std::span<const std::uint8_t> data)>;

    TcpChannel();
    TcpChannel(std::string _host, std::int32_t _port, std::optional<std::string> _tag);
    ~TcpChannel();  // closes without callbacks
    TcpChannel(const TcpChannel&) = delete;
    TcpChannel& operator=(const TcpChannel&) = delete;

    // Starts connecting to host:port (or the stored host and port). Does nothing unless STOPPED.
    // Throws when the stored host is unset, when the name cannot be resolved or the port is outside 0..65535; the channel then
    // stays STOPPED.
    void Connect();
    void Connect(const std::string& host, std::int32_t port);

    // Queues one frame (also while CONNECTING); does nothing without a send queue (never connected,
    // or closed). Throws std::invalid_argument for a missing or too long session id.
    void Send(std::int32_t UserID, std::int32_t MsgID, std::int32_t RoomID, std::int32_t RequestID,
              const std::optional<std::string_view>& SessionID, std::uint8_t flag, std::int32_t sequence,
              std::int32_t apkVersion, std::int32_t resVersion, std::int32_t dataVersion,
              std::span<const std::uint8_t> data);

    // Handles the queued socket commands, keeps one send and one receive going and delivers the
    // decoded messages. The frame time is not used.
    void Tick(float deltaTime = 0);
    // Decodes the cut frames and delivers the decoded messages.
    void Receive();
    // Stops the channel without any callback.
    void Close();

    bool IsConnected() const { return _state == ConnectionState::CONNECTED; }
    ConnectionState state() const { return _state; }

    // Unset (nil to the scripts) on a channel made without arguments; an unset tag differs from "".
    std::optional<std::string> tag;
    std::int32_t port = 0;
    std::optional<std::string> host;

    std::function<void(bool)> OnConnectFinish;
    std::function<void()> OnDisconnect;
    std::function<void()> OnChannelError;  // settable; nothing raises it
    OnRevDataDelegate OnRevData;

    // Settings the host may change before connecting (the limits come from the build's settings).
    void SetResolver(Resolver resolver) { _resolver = std::move(resolver); }
    void SetConnectWatch(std::chrono::milliseconds wait) { _connectWatch = wait; }
    void SetLimits(const NetLimits& limits) { _limits = limits; }

  private:
    struct Queues;
    struct Attempt;

    void Handle(std::unique_ptr<SocketCommand> command);
    void DisconnectHandling();
    void Fail(std::string_view line);  // log, Close, disconnect handling
    void TakeSendBatch();
    void StartSend();
    void StartReceive();

  public:
    // The most bytes of queued frames one send carries; a longer frame goes alone.
    static constexpr std::int64_t kSendBatchBytes = 64 * 1024;
    // The frames of one send and the unsent part of them as the write's buffers.
    struct SendBatch {
        std::vector<ByteChunk> frames;
        std::vector<asio::const_buffer> buffers;
        std::int64_t length = 0;
    };

  private:
    std::shared_ptr<Queues> _queues;
    SocketRef _socket;
    std::optional<core::RingQueue<ByteChunk>> _sendQueue;
    std::shared_ptr<SendBatch> _currentDataPackage;  // shared with the send in flight
    std::vector<std::shared_ptr<SendBatch>> _spareBatches;  // sent batches, used again once released
    std::int64_t _currentSendPos = 0;
    bool _sendingOp = false;
    bool _receivingOp = false;
    bool _serverClosed = false;  // the server closed while a frame was being sent
    std::unique_ptr<TcpStreamCoDec> _streamCoDec;
    std::shared_ptr<GZipDecompresser> _gzipDecompresser;
    std::vector<std::uint8_t> _recvMsgContent;
    std::string _recvSessionID;  // spare storage for the session id of the message being delivered
    ConnectionState _state = ConnectionState::STOPPED;
    std::shared_ptr<Attempt> _attempt;
    std::jthread _watch;

    Resolver _resolver;
    std::chrono::milliseconds _connectWatch{ConnectTimeout * 1000};
    NetLimits _limits = NetLimits::FromSettings();
};

}  // namespace net
