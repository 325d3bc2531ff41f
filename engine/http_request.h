// HTTP requests on libcurl's multi interface, pumped from the frame loop so that every download
// handler callback runs on the main thread.
//
// Only http and https are allowed (redirects too), redirects are capped, and TLS peers are verified.
// A request stays alive while it is in flight; its handler sees, in order: the length of the final
// response (when it carries a "Content-Length"), the body in pieces, and the completion.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Base for download handlers that take the body themselves. The engine copies each received piece
// into the handler's preallocated receive buffer and hands that buffer to ReceiveData.
class DownloadHandler {
  public:
    explicit DownloadHandler(std::size_t receiveBufferSize) : receiveBuffer_(receiveBufferSize) {}
    virtual ~DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    // The body when the handler keeps it in memory; null otherwise.
    virtual const std::vector<std::uint8_t>* GetData() { return nullptr; }
    virtual const std::string* GetText() { return nullptr; }
    // One piece of the body; false stops the transfer.
    virtual bool ReceiveData(const std::uint8_t* data, int dataLength) {
        (void)data;
        (void)dataLength;
        return true;
    }
    virtual void ReceiveContentLengthHeader(std::uint64_t contentLength) { (void)contentLength; }
    virtual void CompleteContent() {}
    virtual float GetProgress() { return 0.0f; }

    std::vector<std::uint8_t>& receiveBuffer() { return receiveBuffer_; }

  private:
    std::vector<std::uint8_t> receiveBuffer_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Before SendWebRequest.
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::string GetRequestHeader(const std::string& name) const;
    void SetDownloadHandler(std::shared_ptr<DownloadHandler> handler) {
        downloadHandler_ = std::move(handler);
    }
    const std::shared_ptr<DownloadHandler>& downloadHandler() const { return downloadHandler_; }
    int redirectLimit = 8;
    long timeoutSeconds = 0;  // 0: no limit

    // Starts the transfer; the pump drives it from then on. A second call does nothing.
    void SendWebRequest();
    // Stops a running transfer; the request is done with the error "Request aborted".
    void Abort();

    bool isDone() const { return done_; }
    // The status of the final response, 0 until its status line has arrived.
    long responseCode() const { return responseCode_; }
    // A header of the final response, matched without regard to case; "" when absent.
    std::string GetResponseHeader(const std::string& name) const;
    // Empty on success; otherwise why the transfer failed.
    const std::string& error() const { return error_; }
    const std::string& url() const { return url_; }

  private:
    friend class Http;
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    std::size_t ReadHeader(char* data, std::size_t n);
    std::size_t ReadBody(char* data, std::size_t n);
    void HeadersComplete();
    void Finish(int curlCode);

    std::string url_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::shared_ptr<DownloadHandler> downloadHandler_;
    void* easy_ = nullptr;                                // CURL*
    void* headerList_ = nullptr;                          // curl_slist*
    std::map<std::string, std::string> responseHeaders_;  // keys in lower case
    long responseCode_ = 0;
    bool headersComplete_ = false;
    bool refusedByHandler_ = false;
    bool started_ = false;
    bool done_ = false;
    std::string error_;
};

// The pump that drives every request in flight; main thread only.
class Http {
  public:
    // Runs the transfers as far as they can go without waiting, then completes finished requests.
    static void Pump();
    // Waits up to timeoutMs for activity on any transfer (tests and tools that pump by hand).
    static void Wait(int timeoutMs);
    static std::size_t ActiveCount();

  private:
    friend class WebRequest;
    static void Add(std::shared_ptr<WebRequest> request);
    static void Remove(WebRequest* request);
};

}  // namespace engine
