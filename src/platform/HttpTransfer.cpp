/*
 * Runs one request through libcurl and writes the outcome back into the HttpRequest it refers to.
 * Prepare builds the easy handle and, for a download, the temporary file; Attach then puts the
 * handle into the shared multi handle. While that is driven, curl calls OnHeader and OnBody, which
 * fill headers, body and counters and leave a text in failure when they stop the transfer
 * themselves. Complete turns curl's result into the final error or renames the temporary into
 * place, whereas Cancel and the destructor discard it. The easy handle always leaves the multi
 * handle before it is freed.
 */
#include "platform/HttpTransfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/HttpRequest.h"

namespace platform::detail {

namespace {

// An error page written for a download is kept in memory up to this size.
constexpr std::size_t kMaxErrorBodyInMemory = 1 << 20;

// Shared by OnBody and Complete, so a body over the limit gives the same text whether the length
// was declared or only found while reading.
constexpr const char* kBodyTooLarge = "Response too large";
constexpr const char* kHeadersTooLarge = "Response headers too large";

// Returns a view into the caller's buffer, with no copy. Line ends are stripped only at the back,
// which turns the blank line closing a header block into an empty view.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && HttpHeaders::NamesEqual(s.substr(0, prefix.size()), prefix);
}

// Returns null for a code not listed, and the error text is then the bare number.
const char* StandardReason(long code) {
    switch (code) {
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Content";
        case 425: return "Too Early";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 507: return "Insufficient Storage";
        case 511: return "Network Authentication Required";
        default: return nullptr;
    }
}

// write may accept fewer bytes than asked, so the loop advances by what was taken: 10 bytes with 4
// accepted leaves 6 for the next call. An interrupted call is retried; on any other failure errno
// still tells the caller why.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// The server's own reason wins. With an empty reason, 404 gives "404 Not Found" and an unlisted
// 599 gives just "599".
std::string StatusErrorText(long code, const std::string& reason) {
    std::string text = std::to_string(code);
    if (!reason.empty()) {
        text += " " + reason;
    } else if (const char* standard = StandardReason(code)) {
        text += std::string(" ") + standard;
    }
    return text;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        // The descriptor held so far is closed before the new one is taken over. Without the self
        // check, assigning an object to itself would close its own file.
        reset();
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// Matches by address, so another request for the same URL stays in the lists. This may release the
// client's last reference; the caller has to hold its own for as long as it uses the request.
void HttpMulti::Forget(const HttpRequest& req) {
    auto drop = [&](std::vector<std::shared_ptr<HttpRequest>>& list) {
        std::erase_if(list, [&](const std::shared_ptr<HttpRequest>& r) { return r.get() == &req; });
    };
    drop(running);
    drop(refused);
}

HttpTransfer::~HttpTransfer() {
    Detach();
    // Still open here means the transfer never finished: what is on disk is partial.
    if (file) RemovePartialFile();
}

// Must run before easy is reset, since curl requires a handle to leave its multi handle before
// cleanup. If the multi handle is already gone, only the flag is cleared.
void HttpTransfer::Detach() {
    if (attached) {
        if (auto m = multi.lock()) curl_multi_remove_handle(m->handle.get(), easy.get());
        attached = false;
    }
}

void HttpTransfer::RemovePartialFile() {
    // Closes before unlinking. Clearing the name makes a repeated call do nothing, and Complete
    // relies on the same thing to keep a file it has renamed.
    file.reset();
    if (!tempFile.empty()) ::unlink(tempFile.c_str());
    tempFile.clear();
}

std::optional<std::string> HttpTransfer::Prepare() {
    HttpRequest& r = request;
    easy.reset(curl_easy_init());
    if (!easy) return "Cannot create transfer";
    CURL* h = easy.get();

    curl_easy_setopt(h, CURLOPT_URL, r.url_.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // curl keeps this pointer and the two callback data pointers to this object, so the transfer
    // must stay at the same address while the handle is in use.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);

    bool userContentType = false;
    bool userExpect = false;
    curl_slist* list = nullptr;
    auto append = [&](const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list intact, so list is
        // overwritten only on success and can still be freed.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown) return false;
        list = grown;
        return true;
    };
    bool appended = true;
    for (const auto& [name, value] : r.requestHeaders_) {
        userContentType = userContentType || HttpHeaders::NamesEqual(name, "Content-Type");
        userExpect = userExpect || HttpHeaders::NamesEqual(name, "Expect");
        // "Name;" is how curl sends a header with an empty value.
        appended = appended && append(value.empty() ? name + ";" : name + ": " + value);
    }
    if (r.method_ == HttpRequest::Method::Post) {
        // A Content-Type set through SetRequestHeader takes precedence over the one from the
        // factory; sending both would put the header on the wire twice.
        if (!userContentType && r.contentType_ && !r.contentType_->empty()) {
            appended = appended && append("Content-Type: " + *r.contentType_);
        }
        // Send the body at once rather than waiting for "100 Continue".
        if (!userExpect) appended = appended && append("Expect:");
    }
    // Ownership is taken before the failure check, so a partly built list is freed too.
    headerList.reset(list);
    if (!appended) return "Out of memory";
    if (headerList) curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());

    if (r.method_ == HttpRequest::Method::Post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // The explicit size lets the body contain NUL bytes. curl does not copy
        // CURLOPT_POSTFIELDS, so requestBody_ must stay unchanged until the easy handle is gone.
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.requestBody_.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, r.requestBody_.data());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    // A declared length past the limit fails before any body byte is read;
    // OnBody holds the limit for bodies of unknown length.
    if (r.downloadFile_.empty() && r.maxBodyBytes_ <= static_cast<std::uint64_t>(INT64_MAX)) {
        // The option takes a signed value, hence the INT64_MAX check. curl reads 0 as no limit,
        // but OnBody still refuses the first body byte in that case.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes_));
    }

    // Both time-outs count from here, so the stall limit also covers connecting, before any byte
    // has arrived.
    startedAt = lastByteAt = clock->RealSeconds();

    if (!r.downloadFile_.empty()) {
        // One transfer per download file at a time: what an earlier, killed
        // run of it left goes now.
        AtomicFile::RemoveStaleTemp(r.downloadFile_);
        const int fd = AtomicFile::CreateTemp(r.downloadFile_, tempFile);
        if (fd < 0) {
            tempFile.clear();
            return "Cannot write file " + r.downloadFile_ + ": " + std::strerror(errno);
        }
        file = UniqueFd(fd);
    }
    return std::nullopt;
}

// multi and attached are set only after curl accepted the handle, so Detach has nothing to undo
// after a refusal. The reference is weak because the multi's running list owns requests, which own
// their transfers; a strong one would close a cycle.
bool HttpTransfer::Attach(const std::shared_ptr<HttpMulti>& m) {
    if (curl_multi_add_handle(m->handle.get(), easy.get()) != CURLM_OK) return false;
    multi = m;
    attached = true;
    return true;
}

size_t HttpTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<HttpTransfer*>(self);
    HttpRequest& r = t.request;
    const size_t n = size * count;
    t.lastByteAt = t.clock->RealSeconds();
    // Counts over the whole transfer, so interim responses and trailers use up the same allowance
    // as the final headers.
    t.headerBytes += n;
    if (t.headerBytes > HttpRequest::kMaxHeaderBytes) {
        t.failure = kHeadersTooLarge;
        return 0;  // stops the transfer with a write error
    }
    const std::string_view line = Trim(std::string_view(data, n));

    if (StartsWithNoCase(line, "HTTP/")) {
        // A new response begins (after "100 Continue", say): only the last one counts.
        r.headers_.Clear();
        t.statusLine.assign(line);
        t.reason.clear();
        t.headersComplete = false;
        t.bodyStarted = false;
        const auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            std::string_view rest = line.substr(sp + 1);
            long code = 0;
            std::size_t i = 0;
            // "HTTP/1.1 404 Not Found" leaves "404 Not Found" in rest, giving code 404 and reason
            // "Not Found". A line without three leading digits there leaves responseCode_ as it
            // was, and a line without a reason leaves reason empty for StatusErrorText to fill.
            for (; i < rest.size() && i < 3 && rest[i] >= '0' && rest[i] <= '9'; ++i) code = code * 10 + (rest[i] - '0');
            if (i == 3) r.responseCode_ = code;
            t.reason.assign(Trim(rest.substr(i)));
        }
        return n;
    }
    if (t.headersComplete) return n;  // trailers after a chunked body
    if (line.empty()) {
        t.headersComplete = true;
        // Added only at the end of the header block, when it is known whether the server sent a
        // STATUS header itself.
        if (!t.statusLine.empty() && !r.headers_.Contains("STATUS")) r.headers_.Add("STATUS", t.statusLine);
        return n;
    }
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        r.headers_.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return n;
}

size_t HttpTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<HttpTransfer*>(self);
    HttpRequest& r = t.request;
    const size_t n = size * count;
    t.lastByteAt = t.clock->RealSeconds();
    // Runs once per response, on its first body bytes, when the status and declared length are
    // known. curl reports -1 for an unknown length, and expected_ is then left alone. Only a 2xx
    // body goes to the file.
    if (!t.bodyStarted) {
        t.bodyStarted = true;
        long code = 0;
        curl_easy_getinfo(t.easy.get(), CURLINFO_RESPONSE_CODE, &code);
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (length >= 0) r.expected_ = static_cast<std::uint64_t>(length);
        t.bodyToFile = static_cast<bool>(t.file) && code >= 200 && code < 300;
    }
    r.received_ += n;
    if (t.bodyToFile) {
        if (!WriteAll(t.file.get(), data, n)) {
            t.failure = "Cannot write file " + r.downloadFile_ + ": " + std::strerror(errno);
            return 0;  // stops the transfer with a write error
        }
    } else if (t.file) {
        // The error page of a download: only its start is kept, the transfer fails anyway.
        if (r.body_.size() < kMaxErrorBodyInMemory) {
            // Returns n below even when bytes are dropped, because a smaller count would make curl
            // abort and hide the status error.
            r.body_.append(data, std::min(n, kMaxErrorBodyInMemory - r.body_.size()));
        }
    } else {
        // Testing n first keeps the subtraction from wrapping. With a limit of 100 and 90 bytes
        // stored, a chunk of 10 fits (90 > 90 is false) and one of 20 fails (90 > 80).
        if (n > r.maxBodyBytes_ || r.body_.size() > r.maxBodyBytes_ - n) {
            // Never a cut-short body that reads like a whole one.
            r.body_.clear();
            r.body_.shrink_to_fit();
            t.failure = kBodyTooLarge;
            return 0;
        }
        r.body_.append(data, n);
    }
    return n;
}

// Reads the status while the easy handle still exists, then detaches and frees it. The header list
// goes last because the handle points to it.
void HttpTransfer::Complete(CURLcode result) {
    HttpRequest& r = request;
    long code = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &code);
    r.responseCode_ = code;
    Detach();
    easy.reset();
    headerList.reset();

    const bool download = !r.downloadFile_.empty();
    if (result != CURLE_OK) {
        // The most specific text comes first: when a callback stopped the transfer, curl itself
        // knows only of a write error.
        if (failure) {
            r.error_ = *failure;
        } else if (result == CURLE_FILESIZE_EXCEEDED) {
            r.error_ = kBodyTooLarge;
        } else if (errorBuffer[0] != '\0') {
            r.error_ = std::string(errorBuffer);
        } else {
            r.error_ = std::string(curl_easy_strerror(result));
        }
    } else if (code >= 400 || (download && (code < 200 || code >= 300))) {
        // A 301 read into memory is no error, while the same answer to a download is.
        r.error_ = StatusErrorText(code, reason);
    }
    if (download && !r.error_ && !tempFile.empty()) {
        // close can report a write error that write did not, so it is checked before the rename.
        // release() gives up ownership first, so the descriptor is not closed twice.
        const int closed = file ? ::close(file.release()) : 0;
        if (closed != 0) {
            r.error_ = "Cannot write file " + r.downloadFile_ + ": " + std::strerror(errno);
        } else if (::rename(tempFile.c_str(), r.downloadFile_.c_str()) != 0) {
            r.error_ = "Cannot write file " + r.downloadFile_ + ": " + std::strerror(errno);
        } else {
            tempFile.clear();
        }
    }
    // After a successful rename tempFile is empty and this removes nothing; on any error it
    // deletes the temporary.
    if (download) RemovePartialFile();
}

std::optional<std::string> HttpTransfer::CheckTimeouts() const {
    const HttpRequest& r = request;
    const double now = clock->RealSeconds();
    // The total limit is tested first, so it names the failure when both have run out.
    if (r.timeoutSeconds_ > 0.0 && now - startedAt >= r.timeoutSeconds_) return "Request timeout";
    if (r.stallSeconds_ > 0.0 && now - lastByteAt >= r.stallSeconds_) return "Request stalled";
    return std::nullopt;
}

// Leaves the request's own fields untouched; Abort sets the error and the flags.
void HttpTransfer::Cancel() {
    Detach();
    easy.reset();
    headerList.reset();
    RemovePartialFile();
}

}  // namespace platform::detail
