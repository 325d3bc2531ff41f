/*
 * Drives libcurl transfers from a frame loop and hands their results to a download handler.
 * SendWebRequest sets up an easy handle and gives the request to Http::Add, whose active map holds
 * the reference that keeps it alive while curl has raw pointers to it. Http::Pump lets curl run,
 * which calls OnHeader and OnBody on the pumping thread, then takes finished requests out of the
 * map and calls Finish. The multi handle and the map are shared without a lock, so one thread must
 * do all of this.
 */
#include "engine/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "engine/log.h"

namespace engine {

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

struct MultiState {
    CURLM* multi = nullptr;
    std::map<CURL*, std::shared_ptr<WebRequest>> active;

    ~MultiState() {
        // Order matters: each easy handle leaves the multi handle before clearing the map can
        // destroy its request, whose destructor cleans the easy handle up. The multi handle goes
        // last.
        for (auto& [easy, request] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        if (multi) curl_multi_cleanup(multi);
    }
};

// Made by the first request, so a frame loop that never sends one never starts curl.
MultiState* g_state = nullptr;

MultiState& State() {
    static std::once_flag once;
    static MultiState state;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        state.multi = curl_multi_init();
        if (!state.multi) throw std::runtime_error("curl_multi_init failed");
        g_state = &state;
    });
    return state;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::~WebRequest() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // A line break would end the header early and start another, and a colon would move the end of
    // the name.
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("header name or value holds a line break: " + name);
    for (auto& [n, v] : requestHeaders_)
        if (Lower(n) == Lower(name)) {
            v = value;
            return;
        }
    requestHeaders_.emplace_back(name, value);
}

std::string WebRequest::GetRequestHeader(const std::string& name) const {
    for (auto& [n, v] : requestHeaders_)
        if (Lower(n) == Lower(name)) return v;
    return {};
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = responseHeaders_.find(Lower(name));
    return it == responseHeaders_.end() ? std::string() : it->second;
}

void WebRequest::SendWebRequest() {
    if (started_) return;
    started_ = true;
    CURL* easy = curl_easy_init();
    if (!easy) {
        done_ = true;
        error_ = "cannot create the transfer";
        return;
    }
    easy_ = easy;
    curl_slist* list = nullptr;
    // curl_slist_append copies the string, so the temporary may go; the list itself must outlive
    // the transfer and is freed in the destructor.
    for (auto& [n, v] : requestHeaders_) list = curl_slist_append(list, (n + ": " + v).c_str());
    headerList_ = list;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // curl reads -1 as no limit, so negative values become 0, which refuses every redirect.
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(redirectLimit, 0)));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    if (timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, timeoutSeconds);
    if (list) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    Http::Add(shared_from_this());
}

void WebRequest::Abort() {
    if (!started_ || done_) return;
    auto self = shared_from_this();  // the pump's reference goes away below
    Http::Remove(this);
    done_ = true;
    error_ = "Request aborted";
}

// curl calls these from C: no exception may leave them. A handler that fails ends the transfer as a
// refusal, and the failure is logged.
std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<WebRequest*>(user);
    try {
        return self->ReadHeader(data, size * count);
    } catch (...) {
        engine::Debug::LogCurrentException("web request");
        self->refusedByHandler_ = true;
        return 0;
    }
}

std::size_t WebRequest::ReadHeader(char* data, std::size_t n) {
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        // A new response (the first, or one after a redirect or an interim answer) starts afresh.
        responseHeaders_.clear();
        headersComplete_ = false;
        // In "HTTP/1.1 200 OK" the space is at index 8, so the three characters from index 9 give
        // 200; a line without a space gives 0.
        auto sp = line.find(' ');
        responseCode_ = sp == std::string_view::npos
                            ? 0
                            : std::strtol(std::string(line.substr(sp + 1, 3)).c_str(), nullptr, 10);
        return n;
    }
    // A blank line ends a header block. Interim 1xx answers and redirects with a Location are
    // passed over, so the handler hears only of the final response; a 304 without a Location
    // counts as final.
    if (Trim(line).empty()) {
        const long code = responseCode_;
        const bool interim = code / 100 == 1;
        const bool redirect = code / 100 == 3 && !GetResponseHeader("location").empty();
        if (!interim && !redirect) HeadersComplete();
        return n;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos)
        responseHeaders_[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    return n;
}

void WebRequest::HeadersComplete() {
    // Both the blank line and each body delivery come here, and trailers after a chunked body end
    // in another blank line, so the flag keeps the length from being reported twice.
    if (headersComplete_) return;
    headersComplete_ = true;
    if (!downloadHandler_) return;
    const std::string length = GetResponseHeader("content-length");
    if (length.empty()) return;
    curl_off_t known = -1;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &known);
    // curl gives -1 when it knows no length; the handler then gets 0.
    downloadHandler_->ReceiveContentLengthHeader(known < 0 ? 0 : static_cast<std::uint64_t>(known));
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<WebRequest*>(user);
    try {
        return self->ReadBody(data, size * count);
    } catch (...) {
        engine::Debug::LogCurrentException("web request");
        self->refusedByHandler_ = true;
        return 0;
    }
}

std::size_t WebRequest::ReadBody(char* data, std::size_t n) {
    HeadersComplete();
    if (!downloadHandler_) return n;
    auto& buffer = downloadHandler_->receiveBuffer();
    // With an empty buffer each piece would be 0 bytes and the loop below would never end, so the
    // data is counted as taken and the handler gets none of it.
    if (buffer.empty()) return n;
    for (std::size_t done = 0; done < n;) {
        // With a buffer of 4096 bytes, 10000 bytes go out as 4096, 4096 and 1808. Each piece
        // overwrites the one before, so a handler must copy what it wants to keep.
        const std::size_t piece = std::min(buffer.size(), n - done);
        std::memcpy(buffer.data(), data + done, piece);
        if (!downloadHandler_->ReceiveData(buffer.data(), static_cast<int>(piece))) {
            refusedByHandler_ = true;
            return 0;  // curl ends the transfer with a write error
        }
        done += piece;
    }
    return n;
}

void WebRequest::Finish(int curlCode) {
    // Set before CompleteContent, so a handler sees the request as done and an Abort from it does
    // nothing.
    done_ = true;
    // CURLE_OK speaks for the transfer, not the status: a 404 with a complete body also ends here
    // with an empty error, so callers must check responseCode too.
    if (curlCode == CURLE_OK) {
        if (downloadHandler_) downloadHandler_->CompleteContent();
        return;
    }
    error_ = refusedByHandler_ ? "Download handler refused the data"
                               : curl_easy_strerror(static_cast<CURLcode>(curlCode));
}

void Http::Add(std::shared_ptr<WebRequest> request) {
    auto& state = State();
    CURL* easy = static_cast<CURL*>(request->easy_);
    if (curl_multi_add_handle(state.multi, easy) != CURLM_OK) {
        request->done_ = true;
        request->error_ = "cannot start the transfer";
        return;
    }
    state.active[easy] = std::move(request);
}

void Http::Remove(WebRequest* request) {
    auto& state = State();
    CURL* easy = static_cast<CURL*>(request->easy_);
    // Detach before erasing: the erase may drop the last reference, and the destructor cleans up
    // the easy handle.
    curl_multi_remove_handle(state.multi, easy);
    state.active.erase(easy);
}

void Http::Pump() {
    if (!g_state || g_state->active.empty()) return;
    auto& state = *g_state;
    int running = 0;
    curl_multi_perform(state.multi, &running);
    // The results are copied first because removing a handle invalidates its curl message, and
    // because Finish runs handler code that may send or abort other requests.
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(state.multi, &left))
        if (msg->msg == CURLMSG_DONE) finished.emplace_back(msg->easy_handle, msg->data.result);
    for (auto [easy, code] : finished) {
        // An earlier Finish in this loop may have aborted this request and taken it out of the
        // map.
        auto it = state.active.find(easy);
        if (it == state.active.end()) continue;
        std::shared_ptr<WebRequest> request = std::move(it->second);
        state.active.erase(it);
        curl_multi_remove_handle(state.multi, easy);
        request->Finish(code);
    }
}

void Http::Wait(int timeoutMs) {
    auto& state = State();
    if (state.active.empty()) return;
    // This only waits for activity; the handlers get nothing until the next Pump.
    curl_multi_poll(state.multi, nullptr, 0, timeoutMs, nullptr);
}

std::size_t Http::ActiveCount() {
    return State().active.size();
}

}  // namespace engine
