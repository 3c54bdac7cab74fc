/*
 * Runs HTTP transfers on the calling thread through a libcurl multi handle. Send checks a request
 * and puts it in the running list or, when it cannot start, in the refused list, without calling
 * its completion. PollFrame collects refused, finished and timed-out requests, and calls
 * completions only after it is done with both lists. The waiting helpers go through PollFrame as
 * well, so completions have a single place to run.
 */
#include "platform/HttpClient.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Debug.h"
#include "platform/AddressForLog.h"
#include "platform/HttpTransfer.h"

namespace platform {

namespace {

void InitCurlOnce() {
    // A local static is initialised once, even with several threads, so later clients skip the
    // global set-up.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

bool HasHttpScheme(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        return url.size() > prefix.size() && HttpHeaders::NamesEqual(url.substr(0, prefix.size()), prefix);
    };
    return starts("http://") || starts("https://");
}

bool ValidHeaderName(std::string_view name) {
    if (name.empty()) return false;
    // A colon or line break inside the name would change where the header ends.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == ':' || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
    });
}

bool ValidHeaderValue(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

}  // namespace

HttpClient::HttpClient(std::shared_ptr<const engine::Clock> clock) : multi_(std::make_shared<detail::HttpMulti>()) {
    InitCurlOnce();
    multi_->handle.reset(curl_multi_init());
    multi_->clock = clock ? std::move(clock) : std::make_shared<engine::SystemClock>();
}

HttpClient::~HttpClient() {
    // Works on a copy that also keeps the requests alive, so the loop holds even if Abort changes
    // the lists.
    auto pending = multi_->running;
    pending.insert(pending.end(), multi_->refused.begin(), multi_->refused.end());
    for (auto& request : pending) request->Abort();
}

std::shared_ptr<HttpRequest> HttpClient::Send(std::shared_ptr<HttpRequest> request) {
    if (!request) return request;
    if (request->sent_ || request->done_) {
        // A request aborted earlier is handed back without a warning.
        if (!request->aborted_) engine::Debug::LogWarning("HttpClient:Send: request already sent: " + AddressForLog(request->url_));
        return request;
    }
    request->sent_ = true;
    request->transfer_ = std::make_unique<detail::HttpTransfer>(*request, multi_->clock);
    detail::HttpTransfer& transfer = *request->transfer_;
    transfer.multi = multi_;

    std::optional<std::string> refusal;
    if (!multi_->handle) {
        refusal = "Cannot create transfer";
    } else if (!HasHttpScheme(request->url_)) {
        refusal = std::string(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL));
    } else if (!std::all_of(request->requestHeaders_.begin(), request->requestHeaders_.end(), [](const auto& h) {
                   return ValidHeaderName(h.first) && ValidHeaderValue(h.second);
               })) {
        refusal = "Invalid request header";
    } else {
        refusal = transfer.Prepare();
        if (!refusal && !transfer.Attach(multi_)) refusal = "Cannot start transfer";
    }
    if (refusal) {
        request->error_ = std::move(refusal);
        // The failure is only queued, so the caller has the returned request in hand before its
        // completion runs.
        multi_->refused.push_back(request);
    } else {
        multi_->running.push_back(request);
    }
    return request;
}

void HttpClient::PollFrame() {
    if (polling_) return;  // a completion that polls again
    polling_ = true;
    // Clears the flag on every way out, including an exception the catch below does not take; a
    // flag left set would stop all later polls.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{polling_};

    std::vector<std::shared_ptr<HttpRequest>> finished;
    // Swapping leaves an empty list, so a request refused while completions run is reported on the
    // next poll.
    finished.swap(multi_->refused);
    for (auto& request : finished) {
        if (request->transfer_) request->transfer_->Cancel();
        request->transfer_.reset();
        request->done_ = true;
    }

    if (!multi_->running.empty()) {
        int stillRunning = 0;
        curl_multi_perform(multi_->handle.get(), &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_->handle.get(), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Copied now, since libcurl's message does not outlive the removal of its handle.
            const CURLcode result = msg->data.result;
            auto it = std::find_if(multi_->running.begin(), multi_->running.end(), [&](const auto& r) {
                return r->transfer_ && r->transfer_->easy.get() == easy;
            });
            if (it == multi_->running.end()) {
                curl_multi_remove_handle(multi_->handle.get(), easy);
                continue;
            }
            // Holds the request, because erasing it from the list may drop the last other
            // reference.
            std::shared_ptr<HttpRequest> request = *it;
            multi_->running.erase(it);
            request->transfer_->Complete(result);
            request->transfer_.reset();
            request->done_ = true;
            finished.push_back(std::move(request));
        }
        for (auto it = multi_->running.begin(); it != multi_->running.end();) {
            std::shared_ptr<HttpRequest> request = *it;
            detail::HttpTransfer& transfer = *request->transfer_;
            // Checked after finished transfers are taken out, so one that ended in this step keeps
            // its own result even if its time had just run out.
            if (auto timeout = transfer.CheckTimeouts()) {
                transfer.failure = std::move(timeout);
                transfer.Complete(CURLE_OPERATION_TIMEDOUT);
                request->transfer_.reset();
                request->done_ = true;
                finished.push_back(std::move(request));
                it = multi_->running.erase(it);
            } else {
                ++it;
            }
        }
    }

    for (auto& request : finished) {
        // Read right before each call, because an earlier completion may have aborted or disposed
        // of this request.
        if (request->aborted_ || request->disposed_) continue;
        // Moved out first so a completion that holds the request cannot keep itself alive.
        HttpRequest::Completion completion = std::move(request->completion_);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        request->completion_ = nullptr;
        if (!completion) continue;
        try {
            completion(*request);
        } catch (const std::exception& e) {
            // The exception stops here so that the remaining completions still run.
            engine::Debug::LogWarning(std::string("HttpClient:PollFrame: ") + e.what());
        }
    }
}

void HttpClient::WaitForActivity(int maxMillis) {
    // A refused request is ready to report at once, so there is no wait for sockets.
    if (multi_->refused.empty() && multi_->handle) {
        int ready = 0;
        curl_multi_poll(multi_->handle.get(), nullptr, 0, std::max(0, maxMillis), &ready);
    }
    PollFrame();
}

bool HttpClient::PumpUntil(const std::function<bool()>& done, int maxMillis) {
    using SteadyClock = std::chrono::steady_clock;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(maxMillis);
    PollFrame();
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) return false;
        // Waits in slices of at most 20 ms, so done() and the time-outs are checked regularly: 50
        // ms left allows waits of up to 20, 20 and 10.
        WaitForActivity(static_cast<int>(std::min<long long>(left, 20)));
    }
    return true;
}

std::size_t HttpClient::activeCount() const { return multi_->running.size() + multi_->refused.size(); }

}  // namespace platform
