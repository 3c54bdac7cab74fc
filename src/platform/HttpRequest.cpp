/*
 * Builds, configures and stops a single request, while the network work belongs to the
 * HttpTransfer held in transfer_. The factories fill in body and content type, the setters take
 * effect only until sent_ turns true, and progress() and bytes() read what the transfer's
 * callbacks have stored in the request. Abort ends a request that is not yet done, and Dispose
 * does the same before freeing the body. Instances must be owned by a shared_ptr, because Abort
 * calls shared_from_this.
 */
#include "platform/HttpRequest.h"

#include <algorithm>

#include "platform/HttpTransfer.h"

namespace platform {

namespace {
// Scale of the growing fraction reported when the length is unknown: half-way at this many bytes.
constexpr double kUnknownLengthScale = 16.0 * 1024 * 1024;
}  // namespace

HttpRequest::HttpRequest(Method method, std::string url) : method_(method), url_(std::move(url)) {}

HttpRequest::~HttpRequest() = default;

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
    // The constructor is private, which rules out std::make_shared here.
    return std::shared_ptr<HttpRequest>(new HttpRequest(Method::Get, std::move(url)));
}

std::shared_ptr<HttpRequest> HttpRequest::PostForm(std::string url, std::vector<HttpFormField> fields) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(Method::Post, std::move(url)));
    r->requestBody_ = UrlEncodeFields(fields);
    r->contentType_ = "application/x-www-form-urlencoded";
    return r;
}

std::shared_ptr<HttpRequest> HttpRequest::PostRaw(std::string url, std::string body, std::string contentType) {
    auto r = std::shared_ptr<HttpRequest>(new HttpRequest(Method::Post, std::move(url)));
    r->requestBody_ = std::move(body);
    r->contentType_ = std::move(contentType);
    return r;
}

std::shared_ptr<HttpRequest> HttpRequest::PostRaw(std::string url, std::span<const std::uint8_t> body,
                                                  std::string contentType) {
    return PostRaw(std::move(url), std::string(body.begin(), body.end()), std::move(contentType));
}

void HttpRequest::SetRequestHeader(std::string name, std::string value) {
    if (sent_) return;
    // Names stay unique under case-insensitive comparison: setting "accept" after "Accept"
    // replaces the value but keeps the first spelling and position.
    auto it = std::find_if(requestHeaders_.begin(), requestHeaders_.end(),
                           [&](const HttpHeaders::Entry& e) { return HttpHeaders::NamesEqual(e.first, name); });
    if (it != requestHeaders_.end()) {
        it->second = std::move(value);
    } else {
        requestHeaders_.emplace_back(std::move(name), std::move(value));
    }
}

void HttpRequest::SetDownloadFile(std::string path) {
    if (!sent_) downloadFile_ = std::move(path);
}

void HttpRequest::SetTimeout(double seconds) {
    // A negative time-out becomes 0, which CheckTimeouts treats as none.
    if (!sent_) timeoutSeconds_ = std::max(0.0, seconds);
}

void HttpRequest::SetStallTimeout(double seconds) {
    if (!sent_) stallSeconds_ = std::max(0.0, seconds);
}

void HttpRequest::SetMaxBodyBytes(std::uint64_t bytes) {
    if (!sent_) maxBodyBytes_ = bytes;
}

void HttpRequest::SetLimits(const Limits& limits) {
    SetStallTimeout(limits.stallSeconds);
    SetTimeout(limits.totalSeconds);
    SetMaxBodyBytes(limits.maxBodyBytes);
}

void HttpRequest::SetCompletion(Completion completion) {
    if (!sent_) completion_ = std::move(completion);
}

float HttpRequest::progress() const {
    if (done_) return 1.0f;
    const auto received = static_cast<double>(received_);
    // A declared length of 0 would divide by zero, so it takes the unknown-length path.
    if (expected_ && *expected_ > 0) {
        return static_cast<float>(std::min(1.0, received / static_cast<double>(*expected_)));
    }
    // 16 MiB received gives 0.5 and 48 MiB gives 0.75; the fraction approaches 1 without a known
    // end.
    return static_cast<float>(received / (received + kUnknownLengthScale));
}

std::span<const std::uint8_t> HttpRequest::bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

void HttpRequest::Abort() {
    if (done_) return;
    auto self = shared_from_this();  // the client's reference goes below
    if (transfer_) {
        // The multi handle is held weakly, so lock() yields null once the client's side is gone
        // and there is no list to leave.
        if (auto multi = transfer_->multi.lock()) multi->Forget(*this);
        transfer_->Cancel();
        transfer_.reset();
    }
    sent_ = true;
    done_ = true;
    aborted_ = true;
    error_ = "Request aborted";
    completion_ = nullptr;
}

void HttpRequest::Dispose() {
    // Abort returns early for a request that is already done, so the transfer and the completion
    // are released again below for that case.
    Abort();
    disposed_ = true;
    transfer_.reset();
    completion_ = nullptr;
    body_.clear();
    body_.shrink_to_fit();
}

}  // namespace platform
