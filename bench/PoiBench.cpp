// The points of interest: one frame of the marker cycle over a render with
// 100 records of each of the five kinds (the placement frame and a steady
// frame, main-thread time and heap allocations per frame), and rasterising a
// 50 KB SVG markup.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "AllocationCounter.h"
#include "content/FPRV2.h"
#include "content/VRE.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "poi/PoiTemplates.h"
#include "poi/SpotEvaluator.h"
#include "poi/SvgRaster.h"
#include "poi/VR_HotspotManager.h"
#include "viewer/VREMaster.h"

namespace {

// Applied to each of the five lists, so a fully placed scene shows 5 x 100 = 500 markers, which
// both benchmarks check. The 3.6 degree step in the constructor is tied to it: 100 x 3.6 is one
// full circle.
constexpr int kPerKind = 100;

// The clock is declared before the engine because the engine is constructed from it. The two
// pointers are borrowed from components that live in the engine, so nothing here deletes them.
struct Scene {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    viewer::VREMaster* catalogue = nullptr;
    poi::VR_HotspotManager* manager = nullptr;

    Scene() {
        // The benchmarks build a Scene more than once in one process, so the manager's static
        // state is reset both here and in the destructor. Otherwise one scene could start with the
        // state of the last.
        poi::VR_HotspotManager::ResetForTests();
        auto fpr = std::make_shared<content::FPRV2>();
        fpr->slug = "r";
        fpr->fprAdjData = content::MakeArray<content::FPRv2_AdjData>();
        fpr->fprTextspots = content::MakeArray<content::FPRv2_TextHotspot>();
        fpr->fprImagespots = content::MakeArray<content::FPRv2_ImageHotspot>();
        fpr->fprVideospots = content::MakeArray<content::FPRv2_VideoHotspot>();
        fpr->fprAudspots = content::MakeArray<content::FPRv2_AudioHotspot>();
        for (int i = 0; i < kPerKind; ++i) {
            // Degrees to radians on a circle of radius 300. For i = 25 the angle is 90 degrees,
            // which puts the record at x = 0, z = 300, give or take rounding.
            const float a = static_cast<float>(i) * 3.6f * 0.0174533f;
            content::FPRv2_AdjData nav;
            // The same string as the slug of the scene group built below; change the two together.
            nav.id = "g";
            nav.label = "Hotspot " + std::to_string(i);
            nav.overrX = 300 * std::cos(a);
            nav.overrZ = 300 * std::sin(a);
            fpr->fprAdjData->push_back(nav);
            content::FPRv2_LinkSpot s;
            s.id = "s" + std::to_string(i);
            s.assetId = "a";
            s.label = "Spot";
            s.x = nav.overrX;
            s.y = 40;
            s.z = nav.overrZ;
            fpr->fprTextspots->push_back({s});
            fpr->fprImagespots->push_back({s});
            fpr->fprVideospots->push_back({s});
            content::FPRv2_AudioHotspot au;
            // Only the spot fields are assigned, through the base class; whatever else an audio
            // record has keeps its default.
            static_cast<content::FPRv2_SpotFields&>(au) = s;
            fpr->fprAudspots->push_back(au);
        }
        auto vre = std::make_shared<content::VRE>();
        vre->slug = "v";
        auto sg = std::make_shared<content::SceneGroup>();
        sg->slug = "g";
        sg->fprs = content::MakeArray<std::shared_ptr<content::FPRV2>>();
        sg->fprs->push_back(fpr);
        vre->sgs->push_back(sg);
        catalogue = &engine.CreateObject("VREMaster").AddComponent<viewer::VREMaster>();
        catalogue->vres = std::make_shared<viewer::VreList>(viewer::VreList{vre});
        catalogue->curVRESlug = "v";
        poi::BuildPointsOfInterest(engine, {nullptr, catalogue, {}, nullptr, nullptr, nullptr, nullptr});
        // Nothing above adds the manager to the engine, so the lookup has to follow the build
        // call.
        manager = engine.FindObjectOfType<poi::VR_HotspotManager>();
        Step();
    }
    // A destructor body runs before the members are destroyed, so the reset happens while the
    // engine still exists.
    ~Scene() { poi::VR_HotspotManager::ResetForTests(); }
    void Step() {
        // A fixed 0.02 s per step keeps the simulated time the same on fast and slow machines.
        clock.Advance(0.02);
        engine.Step();
    }
    // Shows the manager an unloaded catalogue and then a loaded one. Without the first half
    // hasLoaded would stay true from the round before, and the call would be just another steady
    // frame. One placement therefore includes two manager updates.
    void Place() {
        catalogue->hasLoaded = false;
        manager->CustomUpdate();
        catalogue->hasLoaded = true;
        catalogue->isLobby = false;
        manager->CustomUpdate();
    }
    // Counts active marker objects over the evaluators' pools, so a pooled marker that is switched
    // off does not count.
    std::size_t Shown() const {
        std::size_t n = 0;
        for (auto* e : engine.FindObjectsOfType<poi::PooledSpotEvaluator>()) {
            for (std::size_t i = 0; i < e->markerCount(); ++i) n += e->markerObject(i)->activeSelf() ? 1 : 0;
        }
        return n;
    }
};

void BM_PoiPlacementFrame(benchmark::State& state) {
    Scene scene;
    scene.Place();  // grow the pools once and give every marker its first frame
    scene.Step();
    std::int64_t allocs = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        scene.Place();
        scene.Step();
        allocs += benchalloc::count.load() - before;
    }
    // Checked once after the loop, so the scan is not timed. A scene that placed too little would
    // look fast, so it is reported as an error instead.
    if (scene.Shown() != 5 * kPerKind) state.SkipWithError("not every marker was placed");
    // kAvgIterations divides the total by the iterations: 600 allocations over 200 iterations read
    // as 3.
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoiPlacementFrame)->Unit(benchmark::kMillisecond);

void BM_PoiSteadyFrame(benchmark::State& state) {
    Scene scene;
    scene.Place();
    scene.Step();
    std::int64_t allocs = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        // The catalogue flags stay as Place left them, loaded and not in the lobby, so no new load
        // is signalled inside the loop.
        scene.manager->CustomUpdate();
        scene.Step();
        allocs += benchalloc::count.load() - before;
    }
    if (scene.Shown() != 5 * kPerKind) state.SkipWithError("the markers did not stay");
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PoiSteadyFrame)->Unit(benchmark::kMillisecond);

std::string Svg50k() {
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='720' height='360'>";
    int i = 0;
    // The size is tested before each append, so the text ends less than one path past 51200 bytes,
    // plus the closing tag. The multipliers vary the strokes the same way on every run: i = 100
    // gives M100 0 L600 300 Q 360 180 500 20.
    while (svg.size() < 50 * 1024) {
        svg += "<path d='M" + std::to_string(i % 700) + " " + std::to_string((i * 7) % 350) + " L" +
               std::to_string((i * 13) % 700) + " " + std::to_string((i * 3) % 350) + " Q 360 180 " +
               std::to_string((i * 5) % 700) + " 20' stroke='#e04010' stroke-width='3' fill='none'/>";
        ++i;
    }
    return svg + "</svg>";
}

void BM_SvgMarkup50KB(benchmark::State& state) {
    const std::string svg = Svg50k();
    std::string error;
    bool ok = true;
    for (auto _ : state) {
        engine::TexturePtr texture = poi::RasterizeSvg(svg, error);
        // Once false, ok stays false, and the short circuit keeps a null texture from being
        // dereferenced. 720 is the width written in the root element.
        ok = ok && texture && texture->width() == 720;
        benchmark::DoNotOptimize(texture);
    }
    if (!ok) state.SkipWithError(("the SVG did not rasterise: " + error).c_str());
    state.counters["svg_KB"] = static_cast<double>(svg.size()) / 1024.0;
}
BENCHMARK(BM_SvgMarkup50KB)->Unit(benchmark::kMillisecond);

}  // namespace
