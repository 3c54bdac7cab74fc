#pragma once
// The usage-event client that the app installs: checks the texts, builds the
// messages and hands them to the batching queue, which posts them to the
// event-analytics service's import endpoint.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analytics/SegmentioClient.h"
#include "analytics/SegmentioFlushHandler.h"

namespace platform {
class HttpClient;
}

namespace analytics::Segmentio {

class Client final : public IClient {
public:
    struct Environment {
        platform::HttpClient* http = nullptr;
        // The persistent data folder; the cache file lies there. Empty: no cache.
        std::string persistentDataPath;
        // Monotonic seconds (the engine clock).
        std::function<double()> now;
    };

    // Throws std::invalid_argument "Please supply a valid secret to initialize." for an empty key.
    Client(const std::string& secret, const Options& options, Environment environment);

    void Identify(const std::string& userId, const Model::Traits& traits,
                  const std::optional<Model::Context>& context) override;
    void Track(const std::string& userId, const std::string& eventName, const Model::Properties& properties,
               const std::optional<Model::Context>& context) override;
    void Screen(const std::string& userId, const std::string& name, const Model::Properties& properties,
                const std::optional<Model::Context>& context) override;
    void Poll() override;
    // The queue is dropped and nothing more is sent.
    void Dispose();

    const Statistics& statistics() const { return statistics_; }
    const BatchingFlushHandler& flushHandler() const { return *flushHandler_; }

    // A factory for Analytics::SetClientFactory. It makes no client while the
    // environment has no HTTP client or the options no host, so nothing is
    // sent and nothing fails when the service is not configured.
    static Analytics::Factory MakeFactory(std::function<Environment()> environment);

private:
    void Enqueue(platform::OrderedJson action);

    Statistics statistics_;
    std::unique_ptr<BatchingFlushHandler> flushHandler_;
};

}  // namespace analytics::Segmentio
