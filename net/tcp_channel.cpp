// Asio's handler fences are not modelled by ThreadSanitizer; its scheduler's mutex already orders
// every hand-over between threads, so the warning says nothing here.
#if defined(__GNUC__) && !defined(__clang__) && defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "net/tcp_channel.h"

#include <algorithm>
#include <asio/bind_allocator.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "core/containers/concurrent_queue.h"
#include "engine/log.h"
#include "net/handler_memory.h"
#include "net/io_service.h"

namespace net {

using Type = SocketCommand::Type;
using asio::ip::tcp;

// Prefers IPv6 and picks from opposite ends: the last IPv6 address, else the first IPv4 one. For
// the list v4 A, v6 B, v4 C, v6 D it returns D; with only A and C it returns A. An empty list
// gives nullopt.
std::optional<asio::ip::address> ChooseAddress(const std::vector<asio::ip::address>& addresses) {
    for (auto it = addresses.rbegin(); it != addresses.rend(); ++it)
        if (it->is_v6()) return *it;
    for (const auto& a : addresses)
        if (a.is_v4()) return a;
    return std::nullopt;
}

// Gives common system errors a fixed name for the log lines; other codes and other categories fall
// through to the library's own message. EPIPE, for example, becomes "Shutdown".
std::string SocketErrorName(const std::error_code& error) {
    if (error.category() == asio::error::get_system_category() ||
        error.category() == std::system_category()) {
        switch (error.value()) {
            case ECONNRESET:
                return "ConnectionReset";
            case ECONNABORTED:
                return "ConnectionAborted";
            case ECONNREFUSED:
                return "ConnectionRefused";
            case EPIPE:
                return "Shutdown";
            case ETIMEDOUT:
                return "TimedOut";
            case ENETUNREACH:
                return "NetworkUnreachable";
            case EHOSTUNREACH:
                return "HostUnreachable";
            case ENETDOWN:
                return "NetworkDown";
            case ENOTCONN:
                return "NotConnected";
            case ENOBUFS:
                return "NoBufferSpaceAvailable";
            default:
                break;
        }
    }
    return error.message();
}

namespace {

// Blocks the calling thread until the lookup ends. The io_context is local and never run, because
// the synchronous resolve needs it only to construct the resolver.
std::vector<asio::ip::address> SystemResolve(const std::string& host) {
    asio::io_context io;
    tcp::resolver resolver(io);
    std::error_code ec;
    auto results = resolver.resolve(host, "", ec);
    if (ec) throw std::runtime_error("cannot resolve host '" + host + "': " + ec.message());
    std::vector<asio::ip::address> out;
    for (const auto& entry : results) out.push_back(entry.endpoint().address());
    return out;
}

// Shuts a socket down and closes it on the I/O thread, once.
void PostClose(const SocketRef& socket) {
    // The lambda holds a reference, so the box lives until the close has run even when the channel
    // has dropped it.
    asio::post(IoService::Shared().context(), [socket] {
        // One socket can be posted here twice: after a connect timeout the watch posts it, and
        // Close posts it again when the failure is handled.
        if (socket->closed) return;
        socket->closed = true;
        std::error_code ignored;
        socket->socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket->socket.close(ignored);
    });
}

// A failure that says only that the socket went away under the operation.
bool IsClosedUnder(const std::error_code& ec) {
    // Closing a socket ends its outstanding operations with such an error. Send and receive
    // completions queue nothing for it, so a close made on this side is not reported as a failure.
    return ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor;
}

}  // namespace

// The command queue and its spare records, shared with the completions in flight so that they
// outlive the channel if need be.
struct TcpChannel::Queues {
    HandlerMemory postMemory;  // for the send and receive starts posted to the I/O thread
    core::ConcurrentQueue<std::unique_ptr<SocketCommand>> _socketCommandPool;
    core::ConcurrentQueue<std::unique_ptr<SocketCommand>> _socketCommandQueue;

    // Fills a spare record, or a new one when the pool is empty, and enqueues it last, so the
    // consumer sees it only when complete. The socket reference goes along so that Handle can tell
    // which connection the record belongs to.
    void Push(Type type, const SocketRef& socket, std::int32_t bytes = 0, std::error_code error = {},
              ByteChunk data = {}) {
        std::unique_ptr<SocketCommand> record = _socketCommandPool.Dequeue();
        if (!record) record = std::make_unique<SocketCommand>();
        record->DataType = type;
        record->ConnectSocket = socket;
        record->SendBytesNum = bytes;
        record->Exception = error;
        record->Data = std::move(data);
        _socketCommandQueue.Enqueue(std::move(record));
    }

    // Spare records for everything one connection can have queued at once: the pieces of one
    // receive, one send, and a connect and a close outcome. Made before the connection runs, so the
    // completions never make one.
    void Reserve(std::int32_t recvBufferSize) {
        // Division rounding up: a buffer of 10 bytes and pieces of 4 would give (10 + 3) / 4 = 3
        // pieces, and so 6 records with the three extra ones.
        const std::int32_t pieces = (recvBufferSize + BytesAllocator::MAX_ALLOCATE_LEN - 1) / BytesAllocator::MAX_ALLOCATE_LEN;
        for (std::int32_t i = reserved; i < pieces + 3; ++i, ++reserved)
            _socketCommandPool.Enqueue(std::make_unique<SocketCommand>());
    }
    // Counts the records made so far across connections, so a reconnect with the same buffer size
    // adds none.
    std::int32_t reserved = 0;  // main thread only
};

// One connect attempt: its socket, whether an outcome has been queued, and the event the watch waits on.
struct TcpChannel::Attempt {
    SocketRef socket;
    // The connect completion and the watch each exchange this to true, and only the one that finds
    // it false may queue an outcome. Close sets it to silence both.
    std::atomic<bool> settled{false};
    std::mutex lock;
    std::condition_variable_any event;
    // Guarded by lock; it is the condition the watch tests, so a wake-up without it does not end
    // the wait early.
    bool signalled = false;
};

TcpChannel::TcpChannel() : _queues(std::make_shared<Queues>()), _recvMsgContent(1024) {}

TcpChannel::TcpChannel(std::string _host, std::int32_t _port, std::optional<std::string> _tag) : TcpChannel() {
    host = std::move(_host);
    port = _port;
    tag = std::move(_tag);
}

// Close runs no callbacks, joins the watch and hands the socket to the I/O thread.
TcpChannel::~TcpChannel() {
    Close();
}

// The state is tested before the host, so a call on a channel that is already connecting or
// connected returns quietly even with no host set.
void TcpChannel::Connect() {
    if (_state != ConnectionState::STOPPED) return;
    if (!host) throw std::invalid_argument("the channel's host is unset");
    Connect(*host, port);
}

// Starts an attempt and returns without waiting for the connection; the outcome arrives as a
// queued record that a later Tick handles. A literal address skips the lookup, while a name is
// resolved on the calling thread. A bad host or port throws while the channel is still STOPPED, so
// the caller can try again.
void TcpChannel::Connect(const std::string& hostName, std::int32_t portNumber) {
    if (_state != ConnectionState::STOPPED) return;
    std::error_code ec;
    asio::ip::address address = asio::ip::make_address(hostName, ec);
    if (ec) {
        const auto addresses = _resolver ? _resolver(hostName) : SystemResolve(hostName);
        const auto chosen = ChooseAddress(addresses);
        if (!chosen) throw std::runtime_error("host '" + hostName + "' has no IPv4 or IPv6 address");
        address = *chosen;
    }
    if (portNumber < 0 || portNumber > 65535)
        throw std::invalid_argument("port " + std::to_string(portNumber) + " outside 0 to 65535");

    asio::io_context& io = IoService::Shared().context();
    auto socket = std::make_shared<SocketBox>(io, static_cast<std::size_t>(_limits.recvBufferSize));
    socket->socket.open(address.is_v6() ? tcp::v6() : tcp::v4());
    socket->socket.set_option(tcp::no_delay(true));
    engine::Debug::Log("socket begin connect");

    auto attempt = std::make_shared<Attempt>();
    attempt->socket = socket;
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(portNumber));
    // The lambdas capture the queues and the attempt, not the channel, so a completion that runs
    // after the channel is gone still has valid objects to work on.
    asio::post(io, [socket, attempt, queues = _queues, endpoint] {
        socket->socket.async_connect(endpoint, [socket, attempt, queues](const std::error_code& error) {
            // On failure nothing is queued: the watch reports it when its wait ends.
            if (error || attempt->settled.exchange(true)) return;
            {
                // The flag is set under the lock so that the watch cannot miss it between testing
                // the condition and going to sleep.
                std::lock_guard lock(attempt->lock);
                attempt->signalled = true;
            }
            attempt->event.notify_all();
            queues->Push(Type::ON_CONNECT_FINISH, socket);
        });
    });
    _attempt = attempt;
    // Waits for a success signal, a stop request from Close, or the end of _connectWatch. Only in
    // the last case, and only if it settles the attempt first, does it queue the failure and close
    // the socket. A refused connection is therefore reported when the time is up, not at once.
    _watch = std::jthread([attempt, queues = _queues, wait = _connectWatch](std::stop_token stop) {
        std::unique_lock lock(attempt->lock);
        attempt->event.wait_for(lock, stop, wait, [&] { return attempt->signalled; });
        if (attempt->signalled || stop.stop_requested() || attempt->settled.exchange(true)) return;
        queues->Push(Type::ON_CONNECT_FAILED, attempt->socket);
        PostClose(attempt->socket);
    });
    _queues->Reserve(_limits.recvBufferSize);
    // The queue exists from here on, so messages sent while connecting are kept and go out once
    // the channel is CONNECTED.
    _sendQueue.emplace();
    _state = ConnectionState::CONNECTING;
}

void TcpChannel::Send(std::int32_t UserID, std::int32_t MsgID, std::int32_t RoomID, std::int32_t RequestID,
                      const std::optional<std::string_view>& SessionID, std::uint8_t flag,
                      std::int32_t sequence, std::int32_t apkVersion, std::int32_t resVersion,
                      std::int32_t dataVersion, std::span<const std::uint8_t> data) {
    // No queue means the channel is stopped: the message is dropped silently, before the session
    // ID is checked.
    if (!_sendQueue) return;
    if (!SessionID) throw std::invalid_argument("SessionID is missing");
    FrameHeader h{UserID, MsgID, RoomID, RequestID, sequence, flag, apkVersion, resVersion, dataVersion};
    // The frame is encoded now but only queued; Tick gathers queued frames into batches and starts
    // the writes.
    _sendQueue->push_back(EncodeFrame(h, *SessionID, data));
}

// Drains the command queue first, since those records finish sends and receives and may change the
// state. It then starts at most one send and one receive, and finally delivers what has been
// decoded. The argument is unused.
void TcpChannel::Tick(float) {
    // A callback may drop the last owner of this channel; it lives to the end of the tick.
    const auto keepAlive = weak_from_this().lock();
    while (auto command = _queues->_socketCommandQueue.Dequeue()) Handle(std::move(command));
    // Tested after the drain because a record or a callback may have closed the channel, which
    // also removes _sendQueue, used below.
    if (_state != ConnectionState::CONNECTED) return;
    // The batch under way when the server closed has now gone out. Frames still waiting in
    // _sendQueue are not sent; Close drops them.
    if (_serverClosed && !_currentDataPackage) {
        Fail("Server Active Close Connection");
        return;
    }
    if (!_currentDataPackage && !_sendQueue->empty()) TakeSendBatch();
    if (!_sendingOp && _currentDataPackage) StartSend();
    if (!_receivingOp && !_serverClosed) StartReceive();
    Receive();
}

// Moves queued frames into one batch for a single gathered write. The caller makes sure that
// _sendQueue is not empty and that no batch is current.
void TcpChannel::TakeSendBatch() {
    std::shared_ptr<SendBatch> batch;
    for (auto& spare : _spareBatches) {
        // The list itself holds one reference, so a count of one means that neither the channel
        // nor a posted write uses the batch. After a Close, a write still in flight keeps its
        // batch out of reuse this way.
        if (spare.use_count() == 1) {  // no write in flight still holds it
            batch = spare;
            break;
        }
    }
    if (!batch) {
        batch = std::make_shared<SendBatch>();
        // At most four batches are kept for reuse; a further one lives only as long as its send.
        if (_spareBatches.size() < 4) _spareBatches.push_back(batch);
    }
    batch->frames.clear();
    batch->length = 0;
    // The first frame is taken whatever its size, so one longer than kSendBatchBytes still goes
    // out, alone. Later frames join only while the total stays within the limit.
    do {
        batch->length += _sendQueue->front().length();
        batch->frames.push_back(_sendQueue->take_front());
    } while (!_sendQueue->empty() && batch->length + _sendQueue->front().length() <= kSendBatchBytes);
    _currentDataPackage = std::move(batch);
    _currentSendPos = 0;
}

// Writes the part of the current batch not yet sent. It runs again for the same batch after a
// partial write, so the buffer list is rebuilt from _currentSendPos each time.
void TcpChannel::StartSend() {
    _sendingOp = true;
    SendBatch& batch = *_currentDataPackage;
    batch.buffers.clear();
    std::int64_t skip = _currentSendPos;
    for (const ByteChunk& frame : batch.frames) {
        // Skips what has gone out. With frames of 100 and 50 bytes and position 120, the first is
        // passed over, skip becomes 20, and the second contributes its last 30 bytes.
        if (skip >= frame.length()) {
            skip -= frame.length();
            continue;
        }
        batch.buffers.emplace_back(frame.data() + skip, static_cast<std::size_t>(frame.length() - skip));
        skip = 0;
    }
    asio::post(IoService::Shared().context(),
               asio::bind_allocator(HandlerAllocator<void>(&_queues->postMemory),
                                    [socket = _socket, batch = _currentDataPackage, queues = _queues] {
                   // The close may have run on the I/O thread after this start was posted; then
                   // there is nothing to write and no record is queued.
                   if (socket->closed) return;
                   // May write less than the whole batch. The byte count goes back in the record,
                   // and Handle decides whether more is left. The captured batch keeps the frames
                   // and the buffer list alive until completion.
                   socket->socket.async_write_some(
                       std::span<const asio::const_buffer>(batch->buffers),
                       [socket, batch, queues](const std::error_code& error, std::size_t written) {
                           if (!error)
                               queues->Push(Type::SEND_DATA, socket, static_cast<std::int32_t>(written));
                           else if (!IsClosedUnder(error))
                               queues->Push(Type::SEND_EXCEPTION, socket, 0, error);
                       });
               }));
}

// Starts one read into the socket's own buffer. _receivingOp stays set until Handle sees the
// result, which keeps a second read from using the same buffer.
void TcpChannel::StartReceive() {
    _receivingOp = true;
    asio::post(IoService::Shared().context(), asio::bind_allocator(HandlerAllocator<void>(&_queues->postMemory), [socket = _socket, queues = _queues] {
        if (socket->closed) return;
        socket->socket.async_read_some(
            asio::buffer(socket->recvBuffThread),
            [socket, queues](const std::error_code& error, std::size_t received) {
                if (!error && received > 0) {
                    // In pieces the pool carves from its arrays, so a large receive allocates nothing.
                    constexpr auto kPiece = static_cast<std::size_t>(BytesAllocator::MAX_ALLOCATE_LEN);
                    // If a piece were 4 bytes, 10 received bytes would become records of 4, 4 and
                    // 2, queued in stream order so that the decoder can join them again.
                    for (std::size_t at = 0; at < received; at += kPiece) {
                        const std::size_t n = std::min(kPiece, received - at);
                        ByteChunk chunk = BytesAllocator::Shared().Get(static_cast<std::int32_t>(n));
                        std::memcpy(chunk.data(), socket->recvBuffThread.data() + at, n);
                        queues->Push(Type::RECEIVE_DATA, socket, 0, {}, std::move(chunk));
                    }
                } else if (!error || error == asio::error::eof) {
                    // Reached by end of file and by a read that gives no bytes without an error.
                    queues->Push(Type::ON_SERVER_ACTIVE_CLOSE, socket);
                } else if (!IsClosedUnder(error)) {
                    queues->Push(Type::RECEIVE_EXCEPTION, socket, 0, error);
                }
            });
    }));
}

// Applies one record to the channel. Send, receive and close records count only when they come
// from the current socket, so late ones from an earlier connection change nothing.
void TcpChannel::Handle(std::unique_ptr<SocketCommand> command) {
    // The record goes back to the pool before anything here can call out.
    const Type type = command->DataType;
    // Everything needed is moved or copied out first, because the record may be refilled by
    // another completion as soon as it is back in the pool.
    const SocketRef socket = std::move(command->ConnectSocket);
    ByteChunk data = std::move(command->Data);
    const std::int32_t sent = command->SendBytesNum;
    const std::error_code error = command->Exception;
    command->Dispose();
    _queues->_socketCommandPool.Enqueue(std::move(command));

    const bool ours = socket && socket == _socket;
    switch (type) {
        case Type::SEND_DATA:
            if (!ours) break;
            // After a partial write the batch stays current and only _sendingOp is cleared, so the
            // next step of Tick sends the rest. If 60 of 150 bytes were written, the position is
            // 60 and the batch is kept.
            _currentSendPos += sent;
            if (_currentDataPackage && _currentSendPos >= _currentDataPackage->length) {
                _currentDataPackage->frames.clear();  // sent: the frames go back to the pool now
                _currentDataPackage.reset();
                _currentSendPos = 0;
            }
            _sendingOp = false;
            break;
        case Type::RECEIVE_DATA:
            if (!ours) break;
            _receivingOp = false;
            try {
                // Only feeds the bytes to the stream decoder; Receive cuts the frames out later.
                _streamCoDec->Decode(data);
            } catch (const FramingError& e) {
                data.Dispose();
                const std::string line = std::string("Tcp Frame Error: ") + e.what();
                Receive();  // the frames cut before the bad length still reach the scripts
                // The callbacks run by Receive may have closed the channel, in which case there is
                // no longer a connection to fail.
                if (_socket == socket) Fail(line);
            }
            break;
        case Type::SEND_EXCEPTION:
            if (ours) Fail("Tcp Send Error: " + SocketErrorName(error));
            break;
        case Type::RECEIVE_EXCEPTION:
            if (ours) Fail("Tcp Receive Error: " + SocketErrorName(error));
            break;
        case Type::ON_CONNECT_FINISH:
            // A success can be queued just before Close drops the attempt. Such a record no longer
            // matches, and its open socket is closed in the branch below.
            if (_attempt && socket == _attempt->socket && _state == ConnectionState::CONNECTING) {
                engine::Debug::Log("socket connect finsh");
                _state = ConnectionState::CONNECTED;
                _socket = socket;
                _attempt.reset();
                _streamCoDec = std::make_unique<TcpStreamCoDec>(_limits.maxFrameLength);
                _gzipDecompresser.reset();
                // A new decoder for each connection, so records left from the previous one are not
                // delivered on this one.
                _gzipDecompresser = std::make_shared<GZipDecompresser>(_limits.maxInflatedLength);
                // Called after all the connection's state is set, since the callback may send or
                // close at once.
                if (OnConnectFinish) OnConnectFinish(true);
            } else if (socket) {
                PostClose(socket);
            }
            break;
        case Type::ON_CONNECT_FAILED:
            if (_attempt && socket == _attempt->socket && _state == ConnectionState::CONNECTING) {
                engine::Debug::Log(error ? "Tcp Connect Failed " + error.message() : "Tcp Connect Failed ");
                // Closing first leaves the channel STOPPED, so the callback can call Connect
                // again.
                Close();
                if (OnConnectFinish) OnConnectFinish(false);
            }
            break;
        case Type::ON_SERVER_ACTIVE_CLOSE:
            if (!ours) break;
            _receivingOp = false;
            if (_currentDataPackage) {
                // The batch may still be going out. The flag also keeps Tick from starting another
                // receive meanwhile.
                _serverClosed = true;  // acted on once the frame being sent is done
                break;
            }
            Fail("Server Active Close Connection");
            break;
        case Type::NOP:
            break;
    }
}

// The channel is STOPPED before OnDisconnect runs, so that callback may reconnect.
void TcpChannel::Fail(std::string_view line) {
    engine::Debug::Log(line);
    Close();
    DisconnectHandling();
}

void TcpChannel::DisconnectHandling() {
    // A guard object, so the decoder is dropped after the callback even when the callback throws.
    struct DropDecoder {
        TcpChannel* channel;
        ~DropDecoder() { channel->_gzipDecompresser.reset(); }  // its queued bodies go back to the pool
    } drop{this};
    if (OnDisconnect) OnDisconnect();
}

// Works in two passes: all complete frames are decoded into records, then the records are
// delivered in order. If a callback closes the channel, records already decoded are still
// delivered from the local decoder.
void TcpChannel::Receive() {
    const auto keepAlive = weak_from_this().lock();
    // Held locally: a callback may close, reconnect or tick this channel again.
    const std::shared_ptr<GZipDecompresser> decoder = _gzipDecompresser;
    if (!decoder) return;
    while (_streamCoDec) {
        ByteChunk frame = _streamCoDec->GetReceivedObject();
        if (!frame) break;
        decoder->AddDecompressJob(std::move(frame));
    }
    while (auto record = decoder->TryGetDataPackage()) {
        if (record->e) {
            // The reason is copied out because the record is given back before Fail uses it.
            const std::string reason = *record->e;
            DataPackage::Return(std::move(record));
            // If a callback has led to a new connection with its own decoder, an error from the
            // old one must not end it.
            if (_gzipDecompresser == decoder) Fail("GZip Error: " + reason);
            return;
        }
        const std::size_t len = static_cast<std::size_t>(record->msgLen);
        if (len > _recvMsgContent.size()) {
            // At least doubles, then rounds up to a multiple of 1024. From 1024 bytes, a body of
            // 1500 gives 2048 and one of 3000 gives 3072. The old content is not kept, as it is
            // about to be overwritten.
            const std::size_t size = (std::max(len, _recvMsgContent.size() * 2) + 1023) / 1024 * 1024;
            _recvMsgContent.assign(size, 0);
        }
        if (len) std::memcpy(_recvMsgContent.data(), record->data.data(), len);
        record->data.Dispose();
        // The record is back in its pool before the callback runs, whatever the callback does.
        // Copied, not moved, into the channel's spare string, so both strings keep their storage; a
        // callback that ticks the channel again finds no spare and makes its own.
        std::string sessionID = std::move(_recvSessionID);
        sessionID.assign(record->sessionID);
        const DataPackage& h = *record;
        const std::int32_t userID = h.userID, msgID = h.msgID, roomID = h.roomID, requestID = h.requestID;
        const std::int32_t sequence = h.sequence, flag = h.flag, apkVersion = h.apkVersion;
        const std::int32_t resVersion = h.resVersion, dataVersion = h.dataVersion;
        DataPackage::Return(std::move(record));
        // The span views the channel's reusable buffer, which the next message overwrites, so a
        // callback must copy what it wants to keep.
        if (OnRevData)
            OnRevData(userID, msgID, roomID, requestID, sequence, flag, apkVersion, resVersion, dataVersion,
                      sessionID, std::span<const std::uint8_t>(_recvMsgContent.data(), len));
        _recvSessionID = std::move(sessionID);
    }
}

// Returns the channel to STOPPED without running a callback; a second call does nothing. The
// decoder is left in place, for a Receive that may be in progress and for DisconnectHandling to
// drop.
void TcpChannel::Close() {
    if (_state == ConnectionState::STOPPED) return;
    if (_state == ConnectionState::CONNECTING && _attempt) {
        // Settled before the socket is closed, so neither the completion nor the watch queues an
        // outcome for an attempt given up here.
        _attempt->settled.store(true);
        PostClose(_attempt->socket);
        _attempt.reset();
    }
    _watch = std::jthread();  // stops and joins the watch of an unsettled attempt
    _state = ConnectionState::STOPPED;
    _streamCoDec.reset();
    _sendQueue.reset();
    // Drops only the channel's reference; a write in flight holds its own.
    _currentDataPackage.reset();
    _currentSendPos = 0;
    _sendingOp = false;
    _receivingOp = false;
    _serverClosed = false;
    engine::Debug::Log("Socket Shutdown");
    if (_socket) {
        // The actual close happens on the I/O thread, after which starts already posted for this
        // socket find closed set and return.
        PostClose(_socket);
        _socket.reset();
    }
}

}  // namespace net
