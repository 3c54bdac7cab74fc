#pragma once
// The gaze heatmap recorder. A sampler thread "log_heatmap" takes, several
// times a second while a render is shown outside the lobby, one sample of
// where the user looks: the pixel of the render's face images under the
// gaze (a ray cast against the left sky mesh) with the head's pitch and yaw.
// Everything that touches the scene runs on the main thread through the
// InvokePump. Samples wait in a cache kept in "/ha_cache.idx", and an upload
// thread "dispatch_heatmap" puts them every 30 s as CSV records to the cloud
// delivery stream; failed or unanswered records return to the cache.
//
// The main thread publishes what the workers read (the catalogue's flags and
// render slug, the visit's session id) once per frame; the workers never
// touch scene objects, and every wait of theirs ends when they are stopped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "analytics/DeliveryStream.h"
#include "analytics/HACache.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "platform/WorkerThread.h"

namespace device {
class VR_SDKWrapper;
}

namespace analytics {

class ZAHeatmapAnalytics : public engine::Component {
public:
    static constexpr const char* HA_VIEW_SAVE_PATH = "/ha_cache.idx";
    static constexpr const char* kDispatchRateKey = "heatmap-dispatch-rate";
    static constexpr const char* kStreamName = "heatmap-firehose-prod";
    static constexpr const char* kStreamRegion = "us-east-1";
    static constexpr int kRecordsPerUpload = 4;
    static constexpr double kAnswerWaitSeconds = 10.0;
    static constexpr double kFirstUploadDelay = 10.0;

    // What the sampler needs of the scene's catalogue, read on the main thread.
    struct CatalogueState {
        bool hasLoaded = false;
        bool isLobby = true;
        bool listEmpty = true;
        std::string curVreSlug;
        std::string curFprSlug;
        // The current experience's collection rate, samples per second.
        float haLogInterval = 0.0f;
    };
    struct Hooks {
        // Fills in the catalogue of the lobby's state machine, else of the
        // standalone viewer master; false with neither. Called every frame, so
        // it assigns into the given state instead of making a new one.
        std::function<bool(CatalogueState&)> findCatalogue;
        // The standalone viewer scene has loaded: its catalogue is not the lobby.
        std::function<void()> standaloneSceneLoaded;
        // The cloud stream client, made on the first frame; none: no uploads.
        std::function<std::shared_ptr<DeliveryStream>()> makeStream;
    };
    static Hooks& hooks();

    // The first recorder, made with its kept object "HeatmapAnalytics" when none exists.
    static ZAHeatmapAnalytics& instance();
    static bool HasInstance();

    ZAHeatmapAnalytics();
    ~ZAHeatmapAnalytics() override;

    // Samples per second; below 1 is ignored. Restarts the sampler.
    void UpdateDispatchRate(std::int32_t rate);
    // A service rate truncated toward zero; 0 (ignored) when it is not finite or too large.
    static std::int32_t RateFromService(float samplesPerSecond);
    // The render slug of a sample: a slug longer than 11 characters loses every "126373_-_".
    static std::string SampleSlug(const std::string& fprSlug);
    void SaveCache();
    // The pixel under the gaze now, -1 when the ray hits no left sky. Main thread.
    std::int32_t GetCubemapIndex() const;
    void StartDispatchingHeatmapData();

    HACache& haCache();
    bool dispatchQueued() const;
    bool isFirstLaunch() const;
    bool samplerRunning() const { return threadLogging_.Joinable(); }
    // Tests and benchmarks: until both workers wait with nothing to do (real time, bounded).
    bool SettleWorkers(int maxMillis = 10000);

    std::int32_t dispatchRate = 4;
    float queryInterval = 0.25f;
    float batchDispatchInterval = 30.0f;
    std::int32_t maxDispatchBatch = 5000;
    std::int32_t cacheSizeLimit = 568000;
    float cacheFrequency = 48.0f;
    std::int32_t cubemapResolution = 1536;
    bool vmStateLoaded = false;
    std::string prevVreSlug;
    engine::Handle<device::VR_SDKWrapper> VR_CameraRig;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnSceneLoaded(int sceneIndex) override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    struct State;

    void PublishSnapshot(bool found);
    void StopSampler();
    void StopUpload();
    void RefreshPump();
    void FindRig();
    std::string CachePath() const;

    std::shared_ptr<State> state_;
    CatalogueState catalogue_;
    std::shared_ptr<DeliveryStream> stream_;
    platform::WorkerThread threadLogging_;
    platform::WorkerThread threadDispatch_;
};

}  // namespace analytics
