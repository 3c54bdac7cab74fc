#pragma once
// Internal to the HTTP client: the libcurl side of one HttpRequest and the
// multi handle the client drives. Not for use outside HttpClient/HttpRequest.
#include <curl/curl.h>

#include "engine/Clock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class HttpRequest;
}

namespace platform::detail {

struct CurlEasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* h) const { curl_multi_cleanup(h); }
};
struct CurlSlistDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// A POSIX file descriptor closed on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// What the client owns: the multi handle and the requests it keeps alive.
struct HttpMulti {
    CurlMulti handle;
    std::shared_ptr<const engine::Clock> clock;
    std::vector<std::shared_ptr<HttpRequest>> running;  // added to the multi handle
    std::vector<std::shared_ptr<HttpRequest>> refused;  // failed before reaching curl; completed next poll

    // Drops the request from both lists (it stays alive through the caller's reference).
    void Forget(const HttpRequest& request);
};

struct HttpTransfer {
    HttpTransfer(HttpRequest& owner, std::shared_ptr<const engine::Clock> clockIn)
        : request(owner), clock(std::move(clockIn)) {}
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Makes the easy handle and opens the download file; a failure text when
    // the request cannot go out.
    std::optional<std::string> Prepare();
    // Hands the easy handle to the multi handle.
    bool Attach(const std::shared_ptr<HttpMulti>& multi);
    // Finishes after curl reported the result: status, error text, file kept or removed.
    void Complete(CURLcode result);
    // Stops early: detaches, closes and removes the partial file.
    void Cancel();
    // The time-out text when one of the request's time-outs has run out.
    std::optional<std::string> CheckTimeouts() const;

    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static size_t OnBody(char* data, size_t size, size_t count, void* self);

    HttpRequest& request;
    std::shared_ptr<const engine::Clock> clock;
    double startedAt = 0.0;
    double lastByteAt = 0.0;
    CurlEasy easy;
    CurlSlist headerList;
    UniqueFd file;
    // The body goes to a fresh temporary beside the download file, renamed
    // onto it only after a success: a failure removes what this transfer
    // made and nothing else.
    std::string tempFile;
    std::weak_ptr<HttpMulti> multi;
    bool attached = false;
    bool bodyStarted = false;
    bool headersComplete = false;
    bool bodyToFile = false;
    std::uint64_t headerBytes = 0;
    std::string statusLine;
    std::string reason;
    std::optional<std::string> failure;  // set by a callback that stopped the transfer
    char errorBuffer[CURL_ERROR_SIZE] = {};

private:
    void Detach();
    void RemovePartialFile();
};

// "404 Not Found": the code and the reason the server gave, or the usual
// reason for the code when the server gave none.
std::string StatusErrorText(long code, const std::string& reason);

}  // namespace platform::detail
