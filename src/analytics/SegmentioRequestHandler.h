#pragma once
// The one import request of the usage-event client that may be in flight,
// posted over the project's HTTP client and read back when it has ended.
#include <memory>
#include <optional>
#include <string>

#include "platform/JsonText.h"

namespace platform {
class HttpClient;
class HttpRequest;
}  // namespace platform

namespace analytics::Segmentio {

class WWWRequestHandler {
public:
    struct Outcome {
        // The messages of the batch that was sent.
        platform::OrderedJson messages;
        // Empty on success.
        std::optional<std::string> error;
    };

    WWWRequestHandler(platform::HttpClient* http, std::string host, bool debugLogJson);
    ~WWWRequestHandler();
    WWWRequestHandler(const WWWRequestHandler&) = delete;
    WWWRequestHandler& operator=(const WWWRequestHandler&) = delete;

    // Posts the batch to Host + "/v1/import". False when it cannot go out.
    bool MakeRequest(const platform::OrderedJson& batch);
    // No request in flight.
    bool IsReady() const { return !www_; }
    // The outcome of the request in flight once it has ended; it is then forgotten.
    std::optional<Outcome> Poll();

private:
    platform::HttpClient* http_;
    std::string host_;
    bool debugLogJson_;
    std::shared_ptr<platform::HttpRequest> www_;
    platform::OrderedJson currentBatch_;
};

}  // namespace analytics::Segmentio
