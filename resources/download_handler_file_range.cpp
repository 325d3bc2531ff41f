/*
 * Appends an HTTP body to a local file and picks up where an earlier download stopped. The
 * constructor opens the file, measures it and asks for the missing range; the first callback then
 * judges the response once through AcceptResponse, which may empty the file or refuse the body.
 * ReceiveData writes the chunks and samples the speed, and Dispose closes the file after
 * completion or on destruction. LocalFileSize is the resume point, CurFileSize grows with each
 * write, and TotalFileSize is set when the content length arrives.
 */
#include "resources/download_handler_file_range.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "engine/log.h"
#include "engine/player.h"
#include "engine/time.h"
#include "resources/res_events.h"

namespace res {

namespace {

std::mutex g_clockMutex;
DownloadHandlerFileRange::Clock g_clock;

double Now() {
    {
        std::lock_guard lock(g_clockMutex);
        // The clock runs with the mutex held, so it must not call SetClock itself.
        if (g_clock) return g_clock();
    }
    if (engine::Player::Current()) return engine::Time::time();  // the frame's time
    // Counts from the first use of this fallback; callers only take differences, so the zero point
    // does not matter.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A whole decimal int64; the message says why it is not one.
bool ParseInt64(const std::string& text, std::int64_t& value, std::string& message) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::result_out_of_range) {
        message = "Value was either too large or too small for an Int64.";
        return false;
    }
    // The end check refuses trailing text: 12x would otherwise parse as 12.
    if (ec != std::errc() || end != text.data() + text.size()) {
        message = "Input string was not in a correct format.";
        return false;
    }
    return true;
}

// The first byte position of a "Content-Range: bytes first-last/total" answer; -1 when unreadable.
std::int64_t RangeStart(const std::string& contentRange) {
    const std::string prefix = "bytes ";
    if (contentRange.rfind(prefix, 0) != 0) return -1;
    auto dash = contentRange.find('-', prefix.size());
    if (dash == std::string::npos) return -1;
    std::int64_t first = 0;
    std::string message;
    if (!ParseInt64(contentRange.substr(prefix.size(), dash - prefix.size()), first, message)) return -1;
    return first;
}

}  // namespace

std::shared_ptr<DownloadHandlerFileRange> DownloadHandlerFileRange::New(
    const std::string& path, const std::shared_ptr<engine::WebRequest>& request,
    ProgressDelegate progressDelegate) {
    return std::make_shared<DownloadHandlerFileRange>(path, request, std::move(progressDelegate));
}

DownloadHandlerFileRange::DownloadHandlerFileRange(const std::string& path,
                                                   const std::shared_ptr<engine::WebRequest>& request,
                                                   ProgressDelegate progressDelegate)
    : DownloadHandler(kReceiveBufferSize),
      Path(path),
      request_(request),
      onProgress(std::move(progressDelegate)) {
    EnsureEventRoute();
    // With O_APPEND each write lands at the current end of the file, so after a truncation to 0
    // writing restarts at the beginning without a seek.
    FileStream = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (FileStream < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(FileStream, &st) == 0) LocalFileSize = st.st_size;
    CurFileSize = LocalFileSize;
    LastTime = Now();
    // Starting from the existing length keeps bytes of an earlier run out of the first speed
    // sample.
    LastDataSize = static_cast<double>(CurFileSize);
    // With 1000 bytes on disk this asks for bytes=1000-, that is, everything from the 1001st byte
    // on.
    if (LocalFileSize >= 1 && request)
        request->SetRequestHeader("Range", "bytes=" + std::to_string(LocalFileSize) + "-");
}

DownloadHandlerFileRange::~DownloadHandlerFileRange() {
    Dispose();
}

void DownloadHandlerFileRange::SetClock(Clock clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

bool DownloadHandlerFileRange::AcceptResponse() {
    // Both callbacks below ask, and the verdict must stay the same: a second pass could truncate
    // bytes already written.
    if (responseChecked_) return accepted_;
    responseChecked_ = true;
    auto request = request_.lock();
    const long status = request ? request->responseCode() : 0;
    if (status >= 400) return accepted_ = false;
    if (status == 200 && LocalFileSize > 0) {
        // The server sent the whole file, not the rest: start the local copy again.
        if (FileStream < 0 || ::ftruncate(FileStream, 0) != 0) return accepted_ = false;
        engine::Debug::Log("Range ignored by the server, downloading " + Path + " again from the start");
        // The resume point goes back to 0 as well, because the total is computed as this value
        // plus the body length.
        LocalFileSize = 0;
        CurFileSize = 0;
        LastDataSize = 0;
    } else if (status == 206) {
        // Appending anything but the bytes that follow the local ones would corrupt the file.
        const std::int64_t first = RangeStart(request->GetResponseHeader("Content-Range"));
        if (first != LocalFileSize) {
            engine::Debug::Log("Refused a partial answer for " + Path + " that does not start at byte " +
                               std::to_string(LocalFileSize));
            return accepted_ = false;
        }
    }
    return accepted_ = true;
}

void DownloadHandlerFileRange::ReceiveContentLengthHeader(std::uint64_t contentLength) {
    // Must run before the total is computed, since it may reset LocalFileSize. With 1000 local
    // bytes, a partial body of 500 gives 1500; a full body of 1500 resets the local part and gives
    // 0 + 1500.
    AcceptResponse();
    auto request = request_.lock();
    const std::string h = request ? request->GetResponseHeader("Content-Length") : std::string();
    std::int64_t bodyLength = static_cast<std::int64_t>(contentLength);
    if (!h.empty()) {
        std::string message;
        std::int64_t parsed = 0;
        // A header that parses wins over the contentLength argument; otherwise the argument stays
        // in use.
        if (ParseInt64(h, parsed, message))
            bodyLength = parsed;
        else
            engine::Debug::Log("获取文件长度失败,contentLengthStr:" + h + "," + message);
    }
    TotalFileSize = LocalFileSize + bodyLength;
    LastTime = Now();
    LastDataSize = static_cast<double>(CurFileSize);
    if (StartDownloadEvent) StartDownloadEvent();
}

bool DownloadHandlerFileRange::ReceiveData(const std::uint8_t* data, int dataLength) {
    if (!AcceptResponse() || isDisposed || dataLength < 0) return false;
    // write may take only part of the data, so the loop goes on from the first unwritten byte; an
    // interrupted call is simply repeated.
    for (int done = 0; done < dataLength;) {
        ssize_t n = ::write(FileStream, data + done, static_cast<std::size_t>(dataLength - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Stop rather than go on: bytes after a gap would be appended at the wrong place.
            RaiseEvent(kWriteFileErrorEvent, std::string(n < 0 ? std::strerror(errno) : "nothing written"));
            return false;
        }
        done += static_cast<int>(n);
        // Counted per successful write, so the size still matches what was written when a later
        // write of the same chunk fails.
        CurFileSize += n;
    }
    const double now = Now();
    // The speed is measured over at least one second and keeps its last value in between: 3145728
    // bytes in 1.5 s give 2097152 bytes per second.
    if (now - LastTime >= 1.0) {
        DownloadSpeed = (static_cast<double>(CurFileSize) - LastDataSize) / (now - LastTime);
        LastTime = now;
        LastDataSize = static_cast<double>(CurFileSize);
    }
    if (onProgress) onProgress(GetProgress(), Speed());
    return true;
}

void DownloadHandlerFileRange::CompleteContent() {
    // The base class completes first; Dispose then closes the file and sets the speed to 0.
    DownloadHandler::CompleteContent();
    Dispose();
}

float DownloadHandlerFileRange::GetProgress() {
    // The total is 0 until the content length arrives, and dividing by it must be avoided.
    if (TotalFileSize == 0) return 0.0f;
    return static_cast<float>(CurFileSize) / static_cast<float>(TotalFileSize);
}

float DownloadHandlerFileRange::Speed() const {
    // The integer cast does the cutting: 2047 bytes per second is 199.9 hundredths of a KB, cut to
    // 199, which gives 1.99 and not 2.00.
    return static_cast<float>(static_cast<std::int64_t>(DownloadSpeed / 1024.0 * 100.0)) / 100.0f;
}

void DownloadHandlerFileRange::Dispose() {
    if (isDisposed) return;
    // Set before closing, so ReceiveData refuses further chunks and the destructor's later call
    // returns at once.
    isDisposed = true;
    DownloadSpeed = 0;
    if (FileStream >= 0) {
        ::fsync(FileStream);
        ::close(FileStream);
        FileStream = -1;
    }
}

}  // namespace res
