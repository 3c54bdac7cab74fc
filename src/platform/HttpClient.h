#pragma once
// The HTTP client: libcurl's multi interface on the main loop, no threads of
// its own. Registered with the engine as a frame service, PollFrame moves every
// running transfer forward without blocking and calls the completions of the
// transfers that ended. TLS certificates are verified; only http and https
// URLs are accepted; redirects are not followed.
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/Clock.h"
#include "engine/FrameService.h"
#include "platform/HttpRequest.h"

namespace platform {

namespace detail {
struct HttpMulti;
}

class HttpClient final : public engine::FrameService {
public:
    // Time-outs are measured on `clock` (the system clock when absent).
    explicit HttpClient(std::shared_ptr<const engine::Clock> clock = nullptr);
    // Aborts what is still running (partial files removed, no completions).
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the transfer; it runs over the following PollFrame calls and the
    // client keeps the request alive until it ends. A request that cannot go
    // out (bad scheme, bad header, unwritable file) fails on the next poll.
    // Sending a request twice does nothing.
    std::shared_ptr<HttpRequest> Send(std::shared_ptr<HttpRequest> request);

    // One non-blocking step of every transfer, then the time-out checks, then
    // the completions, in the order the transfers ended.
    void PollFrame() override;

    // For tests and tools: waits up to maxMillis for socket activity, then polls.
    void WaitForActivity(int maxMillis);
    // For tests and tools: polls (waiting for I/O in between) until done()
    // holds or maxMillis of real time passed. Returns done().
    bool PumpUntil(const std::function<bool()>& done, int maxMillis);

    // Transfers sent and not yet ended.
    std::size_t activeCount() const;

private:
    std::shared_ptr<detail::HttpMulti> multi_;
    bool polling_ = false;
};

}  // namespace platform
