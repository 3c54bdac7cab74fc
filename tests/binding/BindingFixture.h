/*
 * Gives binding tests a small simulated process that a test moves forward frame by frame and can
 * close and reopen over the same files. SetUp installs the analytics factory and the log sink once
 * and then calls Launch, which builds the stores, the HTTP client and the engine and publishes
 * pointers to them through a scoped services object. The fixture moves time in Frame, on which the
 * longer waits are built, so the manual clock and the engine advance together. Shutdown takes the
 * process down in a fixed order, and TearDown then resets static state that would otherwise reach
 * the next test. The JSON builders do not depend on the fixture and turn small specs into
 * documents with predictable URLs.
 */
#pragma once
// An engine on a manual clock with a temporary data folder, a preferences
// store, an HTTP client polled as a frame service, a fake device bridge and a
// recording usage-event client, installed as the platform and content
// services; and builders of service JSON for experiences and renders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/SegmentIOMaster.h"
#include "analytics/SegmentioClient.h"
#include "binding/TimeMaster.h"
#include "content/Configuration.h"
#include "content/ContentServices.h"
#include "content/FPRCacheManager.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "platform/DataFolders.h"
#include "platform/FakeDeviceBridge.h"
#include "platform/HttpClient.h"
#include "platform/JsonText.h"
#include "platform/PreferencesStore.h"
#include "platform/Services.h"
#include "support/TempDir.h"

namespace bindingtest {

using Json = platform::Json;

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces earlier content; the parent folder must exist, since a stream does not create it. The
// stream closes on return, so a reader opened afterwards sees the bytes.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Records what the usage-event tracker hands on.
class RecordingAnalytics final : public analytics::Segmentio::IClient {
public:
    struct Event {
        std::string userId;
        std::string name;
        Json properties;
    };
    // Grows for the whole test, across relaunches too, so a test that counts events per step
    // clears it first.
    std::vector<Event> tracks;
    std::vector<std::string> identifies;

    void Identify(const std::string& userId, const analytics::Segmentio::Model::Traits&,
                  const std::optional<analytics::Segmentio::Model::Context>&) override {
        identifies.push_back(userId);
    }
    void Track(const std::string& userId, const std::string& eventName,
               const analytics::Segmentio::Model::Properties& properties,
               const std::optional<analytics::Segmentio::Model::Context>&) override {
        // Dumping and parsing again gives a Json value independent of the caller's object, which
        // tests can compare as a whole.
        tracks.push_back({userId, eventName, Json::parse(properties.json().dump())});
    }
    void Screen(const std::string&, const std::string&, const analytics::Segmentio::Model::Properties&,
                const std::optional<analytics::Segmentio::Model::Context>&) override {}
    void Poll() override {}

    std::size_t Count(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& e : tracks) n += e.name == name ? 1 : 0;
        return n;
    }
    std::size_t CountPrefix(const std::string& prefix) const {
        std::size_t n = 0;
        // Searching from position 0 can match only at the start: "Drop" counts "Dropped", but
        // "pped" does not. An empty prefix counts every event.
        for (const auto& e : tracks) n += e.name.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

// A component to start routines on.
class Host : public engine::Component {};

class BindingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = tmp.path() / "data";
        std::filesystem::create_directories(dataDir);
        analyticsClient = std::make_shared<RecordingAnalytics>();
        // The factory ignores its arguments and returns the same recorder each time, so events
        // sent after a relaunch land in the same lists.
        analytics::Segmentio::Analytics::SetClientFactory(
            [client = analyticsClient](const std::string&, const analytics::Segmentio::Options&) { return client; });
        analytics::SegmentIOMaster::DefaultSettings().apiKey = "test-write-key";
        logs = std::make_shared<engine::CaptureLogSink>();
        // Added before Launch, so messages logged while the stores open are captured as well.
        engine::Debug::AddSink(logs);
        Launch();
    }

    void TearDown() override {
        // Goes first, so that what components log or track on quitting still finds the sink and
        // the recorder in place.
        Shutdown();
        engine::Debug::RemoveSink(logs);
        analytics::Segmentio::Analytics::Dispose();
        analytics::Segmentio::Analytics::SetClientFactory({});
        analytics::SegmentIOMaster::DefaultSettings().apiKey.clear();
        analytics::SegmentIOMaster::services() = {};
        content::Configuration::ResetSettings();
        binding::TimeMaster::Reset();
    }

    // A fresh process over the same data folder: the stores are reopened.
    void Launch() {
        std::string error;
        prefs = platform::PreferencesStore::Open((dataDir / platform::PreferencesStore::kFileName).string(), error);
        // A failed ASSERT leaves only this function, with engine still null; Shutdown checks for
        // that.
        ASSERT_TRUE(prefs) << error;
        folders = platform::DataFolders::Open(dataDir.string(), (tmp.path() / "appdata").string(), error);
        ASSERT_TRUE(folders) << error;
        http = std::make_unique<platform::HttpClient>(clock);
        engine = std::make_unique<engine::Engine>(*clock);
        engine->AddFrameService(*http);

        // The pointers here do not own anything. The fixture's members do, so they are valid only
        // until Shutdown.
        platform::Services s;
        s.preferences = prefs.get();
        s.http = http.get();
        s.device = &device;
        s.persistentDataPath = dataDir.string();
        s.appDataPath = (tmp.path() / "appdata").string();
        services = std::make_unique<platform::ScopedServices>(s);
        // A relaunch must not go on with the analytics instance of the previous run. The factory
        // stays set, so the next instance gets the same recorder.
        analytics::Segmentio::Analytics::Dispose();
    }

    // Components are told to quit while the HTTP client, services and preferences still exist. The
    // engine refers to the HTTP client as a frame service, so that is removed before either is
    // destroyed. A second call does nothing, because the pointers are already null.
    void Shutdown() {
        if (engine) {
            engine->ApplicationQuit();
            engine->RemoveFrameService(*http);
        }
        engine.reset();
        http.reset();
        services.reset();
        prefs.reset();
    }

    // The clock, data folder, device bridge, recorder and captured log carry over; the engine does
    // not, so pointers to its objects and components from before the call are dangling and the
    // scene must be built again.
    void Relaunch() {
        Shutdown();
        Launch();
    }

    // The clock moves before the step, so the code run in this frame already sees the new time.
    void Frame(double dt = 0.02) {
        clock->Advance(dt);
        engine->Step();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Frames (waiting briefly for network activity between them) until `done`.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 4000, double dt = 0.02) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // With the defaults the limit is 4000 frames of 0.02 s, or 80 s of game time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame(dt);
            http->WaitForActivity(2);
        }
        // The last frame may have made the condition true after the loop's final test.
        return done();
    }
    // Game time passes in frames of `dt` (network answers keep arriving).
    void Seconds(double seconds, double dt = 0.02) {
        // Adding 0.5 rounds to the nearest frame, so 1.9 s at 0.02 gives 95 frames even if the
        // division lands just below 95.
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) {
            Frame(dt);
            http->WaitForActivity(0);
        }
    }

    std::string DataFile(const std::string& name) const { return (dataDir / name).string(); }
    bool LogsContain(const std::string& fragment) const { return logs->Contains(fragment); }

    // Declared first and so destroyed last, after the members that work on files inside it.
    testsupport::TempDir tmp;
    std::filesystem::path dataDir;
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    platform::FakeDeviceBridge device;
    std::unique_ptr<platform::PreferencesStore> prefs;
    std::optional<platform::DataFolders> folders;
    std::unique_ptr<platform::HttpClient> http;
    std::unique_ptr<platform::ScopedServices> services;
    std::unique_ptr<engine::Engine> engine;
    std::shared_ptr<RecordingAnalytics> analyticsClient;
    std::shared_ptr<engine::CaptureLogSink> logs;
};

// ---- service JSON ------------------------------------------------------------

struct RenderSpec {
    std::string slug{};
    bool faces = true;
    bool thumbnail = true;
    float startDir = 0;
    std::string ambient{};
    float version = 1;
};

// One eye's six cube faces: slug "ra", eye "L" and face "front" give a path ending in
// ra/L-front.jpg.
inline Json Eye(const std::string& slug, const std::string& eye) {
    Json faces = Json::object();
    for (const char* f : {"right", "left", "top", "bottom", "front", "back"}) {
        faces[f] = {{"signed_url", "https://cdn.test/" + slug + "/" + eye + "-" + f + ".jpg?sig=1"}};
    }
    return faces;
}

inline Json RenderJson(const RenderSpec& r) {
    Json j = {{"slug", r.slug}, {"name", r.slug}, {"starting_direction_yaw", r.startDir}};
    // Switched-off parts are left out rather than written as null, which lets tests cover absent
    // keys.
    if (r.thumbnail) j["thumbnail"] = "https://cdn.test/" + r.slug + "/thumb.jpg";
    if (r.faces) j["ziview"] = {{"left_eye", Eye(r.slug, "L")}, {"right_eye", Eye(r.slug, "R")}};
    if (!r.ambient.empty()) j["ambient_audio"] = r.ambient;
    // Version 1 is expressed by leaving the key out.
    if (r.version != 1) j["asset_version"] = r.version;
    return j;
}

struct GroupSpec {
    std::string slug{};
    std::vector<RenderSpec> renders{};
};

struct AssetSpec {
    std::string slug{};
    std::string modified = "m1";
    // 0 leaves asset_version out, so 1 is written here, unlike in RenderSpec. Only audio entries
    // carry it.
    float version = 0;
};

struct VreSpec {
    std::string slug{};
    std::string modified = "2026-01-01T00:00:00Z";
    std::string companyModified = "c1";
    std::vector<GroupSpec> groups{};
    // For this and the lists below, no value leaves the key out, while an empty list writes an
    // empty array.
    std::optional<std::vector<AssetSpec>> floorplans{};
    std::optional<std::vector<AssetSpec>> images{};
    std::optional<std::vector<AssetSpec>> videos{};
    std::optional<std::vector<AssetSpec>> audio{};
};

inline Json VreJson(const VreSpec& v) {
    Json j = {{"slug", v.slug}, {"name", v.slug}, {"modified", v.modified}, {"status", "published"}};
    j["company"] = {{"slug", "co"}, {"name", "Co"}, {"modified", v.companyModified}, {"vre_opening_logo", "https://cdn.test/logo.png"}};
    // Starting from an array makes an experience without groups come out as [] and not null.
    Json groups = Json::array();
    for (const auto& g : v.groups) {
        Json renders = Json::array();
        for (const auto& r : g.renders) renders.push_back(RenderJson(r));
        groups.push_back({{"slug", g.slug}, {"name", g.slug}, {"fprs", renders}});
    }
    j["groups"] = groups;
    auto assets = [&](const char* key, const std::optional<std::vector<AssetSpec>>& list, const char* kind) {
        if (!list) return;
        Json array = Json::array();
        for (const auto& a : *list) {
            Json e = {{"slug", a.slug}, {"name", a.slug}, {"created", "c"}, {"modified", a.modified}};
            // Audio has its own shape, with a length and a processed link in place of
            // mobile_source. Plans and images share one shape, and videos add a thumbnail to it.
            // The conversion to std::string makes this compare text, not pointers.
            if (std::string(kind) == "audio") {
                e["length"] = 3;
                e["signed_s3_audio_processed"] = "https://cdn.test/" + a.slug + ".mp3";
                if (a.version != 0) e["asset_version"] = a.version;
            } else {
                e["mobile_source"] = "https://cdn.test/" + a.slug;
                if (std::string(kind) == "video") e["thumbnail"] = "https://cdn.test/" + a.slug + ".jpg";
            }
            array.push_back(e);
        }
        j[key] = array;
    };
    assets("floorplans", v.floorplans, "plan");
    assets("image_assets", v.images, "image");
    assets("video_assets", v.videos, "video");
    assets("audio_assets", v.audio, "audio");
    return j;
}

inline Json LobbyJson(const std::string& slug, const std::string& modified) {
    Json j = {{"slug", slug}, {"modified", modified}, {"starting_direction_yaw", 45}};
    for (const char* side : {"right", "left", "top", "bottom", "front", "back"}) {
        for (const char* eye : {"left", "right"}) {
            // Flat keys, twelve in all: "front" and "left" give "front_left_eye".
            j[std::string(side) + "_" + eye + "_eye"] = "https://cdn.test/lobby/" + std::string(side) + "-" + eye + ".jpg";
        }
    }
    return j;
}

}  // namespace bindingtest
