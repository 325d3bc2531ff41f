// A download handler that writes the body straight into a local file and resumes an interrupted
// download: a file that already holds bytes asks only for the rest ("Range") and the answer is appended.
//
// The answer is checked before a byte is written: an error status writes nothing; a full answer to a
// ranged request starts the file again from 0; a partial answer that does not start at the local
// length is refused. A failed write raises "WRITE_FILE_ERROR" and stops the download, so the file never
// holds a gap. Every call comes from the engine's HTTP pump on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/http_request.h"

namespace res {

class DownloadHandlerFileRange : public engine::DownloadHandler {
  public:
    static constexpr std::size_t kReceiveBufferSize = 10485760;
    using ProgressDelegate = std::function<void(float progress, float speed)>;
    // Seconds on the clock that speed samples are taken from.
    using Clock = std::function<double()>;

    // Opens (creates) the file at path for appending and, when it holds bytes, asks request for the
    // rest. Throws std::runtime_error when the file cannot be opened.
    static std::shared_ptr<DownloadHandlerFileRange> New(const std::string& path,
                                                         const std::shared_ptr<engine::WebRequest>& request,
                                                         ProgressDelegate progressDelegate);
    DownloadHandlerFileRange(const std::string& path, const std::shared_ptr<engine::WebRequest>& request,
                             ProgressDelegate progressDelegate);
    ~DownloadHandlerFileRange() override;

    std::function<void()> StartDownloadEvent;  // called once the total size is known

    // KB/s with two decimals, cut, not rounded.
    float Speed() const;
    std::int64_t FileSize() const { return TotalFileSize; }
    float DownloadProgress() { return GetProgress(); }
    // Flushes and closes the file; only the first call (or the completion) does anything.
    void Dispose();

    const std::vector<std::uint8_t>* GetData() override { return nullptr; }
    const std::string* GetText() override { return nullptr; }
    bool ReceiveData(const std::uint8_t* data, int dataLength) override;
    void ReceiveContentLengthHeader(std::uint64_t contentLength) override;
    void CompleteContent() override;
    float GetProgress() override;

    std::int64_t localFileSize() const { return LocalFileSize; }
    std::int64_t curFileSize() const { return CurFileSize; }

    // The clock every handler samples speed from (the engine's time; tests set their own).
    static void SetClock(Clock clock);

  private:
    // Decides once, from the final response's status, whether and where the body is written.
    bool AcceptResponse();

    std::string Path;
    int FileStream = -1;
    std::weak_ptr<engine::WebRequest> request_;
    std::int64_t LocalFileSize = 0;
    std::int64_t TotalFileSize = 0;
    std::int64_t CurFileSize = 0;
    double LastTime = 0;
    double LastDataSize = 0;
    double DownloadSpeed = 0;
    ProgressDelegate onProgress;
    bool isDisposed = false;
    bool responseChecked_ = false;
    bool accepted_ = false;
};

}  // namespace res
