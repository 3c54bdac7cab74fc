#pragma once
// Shared pieces of the analytics tests: a usage-event client double that
// keeps the tracked event names, and an engine with the HTTP client and the
// data folder installed.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/SegmentIOMaster.h"
#include "analytics/SegmentioClient.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Services.h"
#include "support/TempDir.h"

namespace analyticstest {

class EventNames final : public analytics::Segmentio::IClient {
public:
    void Identify(const std::string&, const analytics::Segmentio::Model::Traits&,
                  const std::optional<analytics::Segmentio::Model::Context>&) override {}
    void Track(const std::string&, const std::string& eventName, const analytics::Segmentio::Model::Properties& p,
               const std::optional<analytics::Segmentio::Model::Context>&) override {
        names.push_back(eventName);
        bodies.push_back(p.json().dump());
    }
    void Screen(const std::string&, const std::string&, const analytics::Segmentio::Model::Properties&,
                const std::optional<analytics::Segmentio::Model::Context>&) override {}
    void Poll() override {}
    std::vector<std::string> names;
    std::vector<std::string> bodies;
};

// An engine on a manual clock with the HTTP client polled each frame, the
// data folder in a temporary folder and a ready tracker whose events are kept.
class AnalyticsScene {
public:
    AnalyticsScene() {
        engine.AddFrameService(http);
        platform::Services services;
        services.http = &http;
        services.persistentDataPath = tmp.str();
        scoped = std::make_unique<platform::ScopedServices>(services);
        analytics::Segmentio::Analytics::SetClientFactory(
            [this](const std::string&, const analytics::Segmentio::Options&) { return events; });
        analytics::SegmentIOMaster::DefaultSettings().apiKey = "k";
        analytics::SegmentIOMaster::getInstance().SetupIdentifyTraits("LC");
    }
    ~AnalyticsScene() {
        engine.RemoveFrameService(http);
        analytics::Segmentio::Analytics::Dispose();
        analytics::Segmentio::Analytics::SetClientFactory({});
        analytics::SegmentIOMaster::DefaultSettings() = {};
    }
    void Frame(double seconds = 0.02) {
        clock.Advance(seconds);
        engine.Step();
    }
    // Frames (with a short wait for socket activity between them) until `done` holds.
    template <class F>
    bool FramesUntil(F&& done, int maxFrames = 500) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            http.WaitForActivity(10);
            Frame();
        }
        return done();
    }

    testsupport::TempDir tmp;
    engine::ManualClock clock;
    engine::Engine engine{clock};
    platform::HttpClient http;
    std::unique_ptr<platform::ScopedServices> scoped;
    std::shared_ptr<EventNames> events = std::make_shared<EventNames>();
};

}  // namespace analyticstest
