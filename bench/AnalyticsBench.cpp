// The analytics clients' costly paths:
//  - SegmentioEnqueueFullQueue: an enqueue when the usage-event queue is full
//    (101): the message is dropped and the whole queue is written to its
//    cache file, as every enqueue does.
//  - HeatmapSaveCache568k: saving a full heatmap cache of 568,000 samples
//    (trim, copy under the lock, stream the JSON text, atomic write).
//  - HeatmapMainThreadShare: what the gaze sampler costs the main thread per
//    frame (the snapshot the workers read, the rate check) plus one pumped
//    step (the ray cast against the 24-segment left sky and the head pose);
//    goal under 0.1 ms with 0 allocations, reported as allocs_per_call.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "analytics/HACache.h"
#include "analytics/SegmentioEventClient.h"
#include "analytics/ZAHeatmapAnalytics.h"
#include "analytics/ZirkoAnalytics.h"
#include "device/VR_SDKWrapper.h"
#include "engine/Camera.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/MeshCollider.h"
#include "engine/Transform.h"
#include "platform/AtomicFile.h"
#include "platform/Services.h"
#include "support/TempDir.h"
#include "viewer/SkyMeshGeometry.h"

namespace {

namespace Segmentio = analytics::Segmentio;

void SegmentioEnqueueFullQueue(benchmark::State& state) {
    testsupport::TempDir tmp;
    Segmentio::Options options;
    options.Host = "http://127.0.0.1:9";
    options.MinBatchSize = 1000;  // never sends
    Segmentio::Client client("KEY", options, Segmentio::Client::Environment{nullptr, tmp.str(), [] { return 0.0; }});
    Segmentio::Model::Context context;
    context.SetIp(std::string("0.0.0.0"))
        .SetApp("2.1.0", "417")
        .SetDevice("uid", "Maker", "X100")
        .SetOS("8.1.0")
        .SetScreen(1920, 1080, 420.0f)
        .SetLocale("en-US")
        .SetUserAgent("8.1.0", "en-US", "X100");
    const auto properties =
        Segmentio::Model::Properties().Put("category", "Interaction").Put("label", "LobbyVRE").Put("value", 3);
    for (int i = 0; i < 101; ++i) client.Track("LONGCODE", "VREViewPressed", properties, context);
    for (auto _ : state) client.Track("LONGCODE", "VREViewPressed", properties, context);
    if (client.flushHandler().actionQueue().size() != 101u) state.SkipWithError("the queue did not stay full");
    if (std::filesystem::file_size(tmp.file("seg_cache.idx")) < 101u * 300u) state.SkipWithError("cache not written");
}
BENCHMARK(SegmentioEnqueueFullQueue)->Unit(benchmark::kMillisecond);

void HeatmapSaveCache568k(benchmark::State& state) {
    testsupport::TempDir tmp;
    analytics::HACache cache;
    std::vector<analytics::HAFact> facts;
    facts.reserve(568000);
    for (int i = 0; i < 568000; ++i) {
        facts.push_back({"render-slug", std::string(40, 'a'), 1767225600000 + i, i * 7, 10.5f + static_cast<float>(i % 90),
                         static_cast<float>(i % 360) + 0.25f});
    }
    cache.Replace(std::move(facts));
    const std::string path = tmp.file("ha_cache.idx");
    for (auto _ : state) {
        const auto copy = cache.TrimAndCopy(568000);
        if (!platform::AtomicFile::Write(path, analytics::HACache::ToJson(copy))) state.SkipWithError("write failed");
    }
    if (std::filesystem::file_size(path) < 568000u * 100u) state.SkipWithError("cache file too small");
}
BENCHMARK(HeatmapSaveCache568k)->Unit(benchmark::kMillisecond)->Iterations(3);

// The recorder with its frame steps reachable from here.
class BenchRecorder final : public analytics::ZAHeatmapAnalytics {
public:
    void Frame() { Update(); }
};

void HeatmapMainThreadShare(benchmark::State& state) {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    platform::ScopedServices services(platform::Services{});
    analytics::ZAHeatmapAnalytics::CatalogueState shown{true, false, false, "experience-slug", "render-slug-012", 4.0f};
    analytics::ZAHeatmapAnalytics::hooks().findCatalogue = [&](analytics::ZAHeatmapAnalytics::CatalogueState& out) {
        out = shown;
        return true;
    };
    engine::SceneObject& rigObject = engine.CreateObject("Rig");
    engine::SceneObject& cameraObject = engine.CreateObject("UICamera", &rigObject);
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    auto& rig = rigObject.AddComponent<device::VR_SDKWrapper>();
    rig.UI_Camera = &camera;
    rig.CB_CenterAnchor = &cameraObject;
    cameraObject.transform().SetRotation(engine::Quat::Euler(20.0f, 35.0f, 0.0f));
    engine::SceneObject& sky = engine.CreateObject("LSkyMesh");
    sky.SetLayer(engine::Layers::LSky);
    sky.AddComponent<engine::MeshCollider>(viewer::SkyMeshGeometry::BuildSixFace(viewer::SkyShape::Sphere, 24));
    analytics::ZirkoAnalytics::instance().LogAnalyticVREView("experience-slug", "render-slug-012");
    BenchRecorder& recorder = engine.CreateObject("HeatmapAnalytics").AddComponent<BenchRecorder>();
    engine.Step();  // first frame: the rig is found
    const bool pumpedStep = state.range(0) == 1;
    std::int32_t pixel = recorder.GetCubemapIndex();
    recorder.Frame();
    float yaw = 0.0f;
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        if (pumpedStep) {
            pixel = recorder.GetCubemapIndex();
            yaw = engine::Quat::EulerAngles(rig.headPoseOrientation()).y;
        } else {
            recorder.Frame();
        }
        allocations += benchalloc::count.load() - before;
        benchmark::DoNotOptimize(pixel);
        benchmark::DoNotOptimize(yaw);
    }
    if (pixel < 0) state.SkipWithError("the gaze ray hit no sky");
    state.counters["allocs_per_call"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    analytics::ZAHeatmapAnalytics::hooks() = {};
}
// Arg 0: the per-frame part; arg 1: one pumped step (4 a second at the default rate).
BENCHMARK(HeatmapMainThreadShare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
