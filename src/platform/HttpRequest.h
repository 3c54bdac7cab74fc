#pragma once
// One HTTP transfer. Made by a factory, configured, handed to HttpClient::Send,
// then read once isDone(). Everything happens on the main thread: the client's
// PollFrame moves the bytes and calls the completion.
//
// Outcome: error() is empty on success. It holds a text for a transport failure
// (refused connection, time-out, bad address, a scheme other than http/https,
// a file that cannot be written) and for a status of 400 or more
// ("404 Not Found"); a download into a file also fails on any other status
// outside 2xx, so a redirect page never lands in the file. The body of an error
// response stays readable. Redirects are not followed. An answer held in memory
// is bounded (SetMaxBodyBytes, kMaxHeaderBytes); passing a bound is a failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AsyncOperation.h"
#include "platform/HttpHeaders.h"
#include "platform/UrlEncode.h"

namespace platform {

class HttpClient;
namespace detail {
struct HttpTransfer;
}

class HttpRequest final : public engine::AsyncOperation, public std::enable_shared_from_this<HttpRequest> {
public:
    enum class Method { Get, Post };
    using Completion = std::function<void(HttpRequest&)>;

    // The body limit of a request that sets none of its own.
    static constexpr std::uint64_t kDefaultMaxBodyBytes = 16u << 20;
    // All response headers together may not pass this many bytes.
    static constexpr std::uint64_t kMaxHeaderBytes = 256u << 10;

    static std::shared_ptr<HttpRequest> Get(std::string url);
    // Fields URL-encoded in the given order, sent as application/x-www-form-urlencoded.
    static std::shared_ptr<HttpRequest> PostForm(std::string url, std::vector<HttpFormField> fields);
    // The body bytes exactly as given, with this Content-Type (none when empty).
    static std::shared_ptr<HttpRequest> PostRaw(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<HttpRequest> PostRaw(std::string url, std::span<const std::uint8_t> body,
                                                std::string contentType);

    ~HttpRequest() override;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // --- configuration, before Send (ignored afterwards) ---
    // A later value for the same name replaces the earlier one. A name or value
    // holding CR, LF or NUL makes the request fail instead of being sent.
    void SetRequestHeader(std::string name, std::string value);
    // Streams the body into this file while it arrives instead of into memory:
    // into a fresh temporary beside it (made at Send, only the owner may read
    // it) that becomes the file only after a success. A failed or aborted
    // transfer removes its temporary and leaves whatever was at the path.
    void SetDownloadFile(std::string path);
    // Time-outs, measured on the client's clock and checked at each poll; the
    // transfer then fails with an error. 0 (the default) means none.
    // The whole transfer, from Send:
    void SetTimeout(double seconds);
    // No byte received for this long, from Send or from the last byte:
    void SetStallTimeout(double seconds);
    // The most body bytes an answer read into memory may have; a longer one
    // fails with "Response too large" rather than arriving cut short. A body
    // streamed into a download file is not bounded by it.
    void SetMaxBodyBytes(std::uint64_t bytes);
    // The three bounds a caller reading an answer into memory sets together.
    struct Limits {
        double stallSeconds;
        double totalSeconds;
        std::uint64_t maxBodyBytes;
    };
    void SetLimits(const Limits& limits);
    std::uint64_t maxBodyBytes() const { return maxBodyBytes_; }
    // Called once from PollFrame when the transfer completes or fails; not after
    // Abort or Dispose.
    void SetCompletion(Completion completion);

    // --- state ---
    const std::string& url() const { return url_; }
    Method method() const { return method_; }
    const std::string& downloadFile() const { return downloadFile_; }
    bool isSent() const { return sent_; }
    bool isDone() const override { return done_; }
    bool isAborted() const { return aborted_; }
    // 0..1. With a known length the fraction of bytes received; with an unknown
    // length a fraction that still grows with every byte; 1 once done.
    float progress() const override;
    std::uint64_t downloadedBytes() const { return received_; }

    // --- outcome ---
    const std::optional<std::string>& error() const { return error_; }
    bool ok() const { return done_ && !error_; }
    // The final response's status code; 0 when no response arrived.
    long responseCode() const { return responseCode_; }
    // The final response's headers, plus its status line ("HTTP/1.1 404 Not Found")
    // under "STATUS" unless the server sent a header of that name itself.
    const HttpHeaders& responseHeaders() const { return headers_; }
    std::optional<std::string> GetResponseHeader(std::string_view name) const { return headers_.Get(name); }
    // The body as received. For a download, empty on success; on an error status
    // it holds the error body (up to 1 MiB) and no file is written.
    const std::string& text() const { return body_; }
    std::span<const std::uint8_t> bytes() const;

    // Stops a running transfer: no completion, the partial temporary is removed,
    // error() becomes "Request aborted" and isDone() true. A request not yet
    // sent will never be sent. Does nothing once done.
    void Abort();
    // Abort if still running, then frees the transfer's resources and the body.
    void Dispose();

private:
    friend class HttpClient;
    friend struct detail::HttpTransfer;

    HttpRequest(Method method, std::string url);

    Method method_;
    std::string url_;
    std::vector<HttpHeaders::Entry> requestHeaders_;
    std::string requestBody_;
    std::optional<std::string> contentType_;
    std::string downloadFile_;
    double timeoutSeconds_ = 0.0;
    double stallSeconds_ = 0.0;
    std::uint64_t maxBodyBytes_ = kDefaultMaxBodyBytes;
    Completion completion_;

    bool sent_ = false;
    bool done_ = false;
    bool aborted_ = false;
    bool disposed_ = false;
    std::uint64_t received_ = 0;
    std::optional<std::uint64_t> expected_;
    std::optional<std::string> error_;
    long responseCode_ = 0;
    HttpHeaders headers_;
    std::string body_;

    std::unique_ptr<detail::HttpTransfer> transfer_;
};

}  // namespace platform
