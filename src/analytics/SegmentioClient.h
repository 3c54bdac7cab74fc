#pragma once
// The usage-event client as the tracker sees it, and the process-wide slot
// that holds it. The client that queues, stores and uploads the messages is
// made by a factory the app installs; until one is installed no client
// exists and the tracker's messages go nowhere. Tests install a factory that
// returns a recording double.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analytics/SegmentioModel.h"

namespace analytics::Segmentio {

// Process-wide defaults of the client options.
struct Defaults {
    static constexpr int minBatchSize = 5;
    static constexpr double minSendBatchInterval = 180.0;  // seconds
    static constexpr int MaxQueueCapacity = 100;
    static constexpr bool debugLogJson = false;
    // The base address of the analytics collection host: a setting the app
    // fills in, empty by default.
    static std::string& Host();
};

struct Constants {
    // The most messages in one request.
    static constexpr int BatchIncrement = 20;
};

struct Options {
    // The analytics collection host, without the path; a setting (empty: no client).
    std::string Host = Defaults::Host();
    int MinBatchSize = Defaults::minBatchSize;
    int MaxQueueSize = Defaults::MaxQueueCapacity;
    double MinSendBatchInterval = Defaults::minSendBatchInterval;  // seconds
    bool DebugLogJson = Defaults::debugLogJson;

    Options& SetDebugLogJson(bool v) {
        DebugLogJson = v;
        return *this;
    }
    Options& SetMinBatchSize(int v) {
        MinBatchSize = v;
        return *this;
    }
    Options& SetMaxQueueSize(int v) {
        MaxQueueSize = v;
        return *this;
    }
    Options& SetMinSendBatchInterval(double seconds) {
        MinSendBatchInterval = seconds;
        return *this;
    }
};

class IClient {
public:
    virtual ~IClient() = default;
    // Refusals (an empty event or screen name, for one) are thrown; the tracker
    // catches them, so they never reach the components that track.
    virtual void Identify(const std::string& userId, const Model::Traits& traits,
                          const std::optional<Model::Context>& context) = 0;
    virtual void Track(const std::string& userId, const std::string& eventName,
                       const Model::Properties& properties, const std::optional<Model::Context>& context) = 0;
    virtual void Screen(const std::string& userId, const std::string& name, const Model::Properties& properties,
                        const std::optional<Model::Context>& context) = 0;
    // Once per frame on the main thread.
    virtual void Poll() = 0;
};

class Analytics {
public:
    using Factory = std::function<std::shared_ptr<IClient>(const std::string& secret, const Options& options)>;

    // Makes the process-wide client unless one exists. Throws
    // std::invalid_argument "Please supply a valid secret to initialize." for
    // an empty write key. Without a factory no client is made.
    static void Initialize(const std::string& secret, const Options& options);
    // The client, or null.
    static std::shared_ptr<IClient> Client();
    static void SetClientFactory(Factory factory);
    // Drops the client (the factory stays).
    static void Dispose();
};

}  // namespace analytics::Segmentio
