/*
 * Connects the analytics classes to the settings, the HTTP client and the scene through their
 * static hooks and factories. Install sets up what needs no scene: the usage-event client, the
 * cloud stream and the crash reporter. Build then fills the hooks that look into the scene and
 * creates the recorders, and Uninstall clears the hooks, the client factory and the crash kit. The
 * hook functions look up their scene objects on each call and hold no pointers to them, so they
 * can answer before a master exists or after it has gone.
 */
#include "app/AnalyticsAssembly.h"

#include <memory>

#include "analytics/CloudDeliveryStream.h"
#include "analytics/CrashReporting.h"
#include "analytics/FPS.h"
#include "analytics/SegmentIOMaster.h"
#include "analytics/SegmentioEventClient.h"
#include "analytics/ZAHeatmapAnalytics.h"
#include "analytics/ZirkoAnalytics.h"
#include "app/Settings.h"
#include "binding/BindingDeviceIdentifier.h"
#include "binding/BindingHandshakeMasterV2.h"
#include "collab/VRCollabNetworkManager.h"
#include "device/Neighbours.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "viewer/VREMaster.h"
#include "viewer/VR_SceneMaster.h"
#include "viewer/ViewFactRecorder.h"

namespace app {

namespace {

// What the catalogue calls for each render: handed on to the view-fact recorder.
class ViewFactForwarder final : public engine::Component, public viewer::ViewFactRecorder {
public:
    void LogAnalyticVREView(const std::string& vreSlug, const std::string& fprSlug) override {
        // Looked up per call, so the forwarder holds no pointer that could outlive the recorder.
        analytics::ZirkoAnalytics::instance().LogAnalyticVREView(vreSlug, fprSlug);
    }
};

// The caller reuses one state from frame to frame, so a true result must set each field, or a
// value of the previous experience would linger. With no master the state is left untouched.
bool Catalogue(analytics::ZAHeatmapAnalytics::CatalogueState& state) {
    const viewer::VREMaster* m = viewer::VREMaster::instance();
    if (!m) return false;
    state.hasLoaded = m->HasLoaded();
    state.isLobby = m->IsLobby();
    state.listEmpty = !m->vres || m->vres->empty();
    state.curVreSlug = m->CurVRESlug();
    state.curFprSlug = m->CurFPRSlug();
    const auto vre = m->CurrentVRE();
    // With no current experience the rate is set to 0 and does not keep the last one.
    state.haLogInterval = vre ? vre->haLogInterval : 0.0f;
    return true;
}

// Returning none and returning an identity with empty fields differ for the caller: PostFact
// leaves device_slug out for none, but sends it empty for an identity without a slug.
std::optional<analytics::ZirkoAnalytics::DeviceIdentity> Device() {
    engine::Engine* e = engine::Engine::Current();
    if (!e) return std::nullopt;
    const viewer::VR_SceneMaster* master = e->FindObjectOfType<viewer::VR_SceneMaster>();
    if (!master) {
        // The standalone viewer master does not hand out its device record yet:
        // the device code stands in (the tracker's user id), without a slug.
        if (!e->FindObjectOfType<device::IStandaloneViewMaster>()) return std::nullopt;
        analytics::ZirkoAnalytics::DeviceIdentity identity;
        if (analytics::SegmentIOMaster::HasInstance()) identity.longCode = analytics::SegmentIOMaster::getInstance().userId;
        return identity;
    }
    analytics::ZirkoAnalytics::DeviceIdentity identity;
    // A missing driver or record still returns an identity, with both fields empty, because the
    // master itself was found.
    if (const binding::BindingHandshakeMasterV2* driver = master->BindingDriver()) {
        if (auto record = driver->GetDeviceIdentifier()) {
            identity.slug = record->slug;
            identity.longCode = record->longCode;
        }
    }
    return identity;
}

}  // namespace

void AnalyticsAssembly::Install(const Settings& settings, platform::HttpClient& http, const std::string& dataPath) {
    namespace Segmentio = analytics::Segmentio;
    Segmentio::Defaults::Host() = settings.Resolve("", "analytics_host", "");
    analytics::SegmentIOMaster::DefaultSettings().apiKey = settings.Resolve("", "analytics_write_key", "");
    // The client is captured by reference and the path by copy: http must outlive each client the
    // factory makes, which is why Uninstall has to run before it goes.
    Segmentio::Analytics::SetClientFactory(Segmentio::Client::MakeFactory([&http, dataPath] {
        return Segmentio::Client::Environment{&http, dataPath, [] { return engine::Time::realtimeSinceStartup(); }};
    }));

    analytics::CloudDeliveryStream::Config stream;
    stream.endpoint = settings.Resolve("", "heatmap_stream_endpoint", "");
    stream.region = analytics::ZAHeatmapAnalytics::kStreamRegion;
    stream.accessKeyId = settings.Resolve("", "heatmap_access_key_id", "");
    stream.secretAccessKey = settings.Resolve("", "heatmap_secret_access_key", "");
    // Captures the configuration by value, as the local is gone when the hook runs. An empty
    // endpoint or key yields no stream, which turns uploads off; the region is a constant and
    // needs no check.
    analytics::ZAHeatmapAnalytics::hooks().makeStream = [stream]() -> std::shared_ptr<analytics::DeliveryStream> {
        if (stream.endpoint.empty() || stream.accessKeyId.empty() || stream.secretAccessKey.empty()) return nullptr;
        return std::make_shared<analytics::CloudDeliveryStream>(stream);
    };

    analytics::CrashReportingKit::Current() =
        std::make_shared<analytics::LocalCrashReporter>(dataPath, analytics::CrashReportingKit::App{"Zirko Viewer", "local"});
}

// Disposes of the running client first, then removes the factory that holds the HTTP reference.
// Emptied hooks are harmless to the fact recorder, which tests findDevice and inCollabRoom before
// calling them.
void AnalyticsAssembly::Uninstall() {
    analytics::Segmentio::Analytics::Dispose();
    analytics::Segmentio::Analytics::SetClientFactory({});
    analytics::ZAHeatmapAnalytics::hooks() = {};
    analytics::ZirkoAnalytics::hooks() = {};
    analytics::CrashReportingKit::Current().reset();
}

// The hooks are filled before the recorders are created, so these can read the scene from their
// first call on.
void AnalyticsAssembly::Build(engine::Engine& engine) {
    analytics::ZAHeatmapAnalytics::hooks().findCatalogue = Catalogue;
    analytics::ZAHeatmapAnalytics::hooks().standaloneSceneLoaded = [] {
        if (viewer::VREMaster* m = viewer::VREMaster::instance()) m->SetIsLobby(false);
    };
    analytics::ZirkoAnalytics::hooks().findDevice = Device;
    // The HasInstance test comes first, so instance() is reached only when a manager exists;
    // without one the fact's mode is "single".
    analytics::ZirkoAnalytics::hooks().inCollabRoom = [] {
        return collab::VRCollabNetworkManager::HasInstance() && collab::VRCollabNetworkManager::instance().inRoom();
    };
    analytics::ZirkoAnalytics& facts = analytics::ZirkoAnalytics::instance();
    // instance() may return a recorder that already has its forwarder; a second one is not added.
    if (!facts.gameObject().GetComponent<ViewFactForwarder>()) facts.gameObject().AddComponent<ViewFactForwarder>();
    // Called for its effect: it makes the heatmap recorder if none exists.
    analytics::ZAHeatmapAnalytics::instance();
    engine::SceneObject& diagnostics = engine.CreateObject("Analytics");
    diagnostics.AddComponent<analytics::ZFireBaseSetup>();
    diagnostics.AddComponent<analytics::FPS>();
}

}  // namespace app
