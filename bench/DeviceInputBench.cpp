// The input layer per frame: the gaze cast over a panel of 200 UI targets,
// and a whole steady frame of the rig (head pose, gaze with the dwell ring
// and reticle, both eyes fading, the cursor fade, the idle detector). The
// "allocs" counter is the heap allocations per frame; a steady frame makes
// none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "device/CircularSlider.h"
#include "device/DeviceConfiguration.h"
#include "device/Neighbours.h"
#include "device/PhoneViewerRig.h"
#include "device/VRGazeInputModule.h"
#include "device/VRTouchControls.h"
#include "device/VR_OVROnIdleEventCaller.h"
#include "device/VR_SDKWrapper.h"
#include "device/VR_ScreenFade.h"
#include "device/VR_TargetReticle.h"
#include "device/VR_UI_CursorFade.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "platform/DeviceServices.h"
#include "platform/Display.h"
#include "platform/HeadsetRuntime.h"
#include "platform/KeyboardState.h"
#include "platform/StereoKit.h"
#include "platform/XrDevice.h"

#include "AllocationCounter.h"

namespace {

// One marker evaluator with a handful of markers for the cursor fade.
class Markers final : public device::IMarkerEvaluator {
public:
    std::vector<engine::Handle<engine::SceneObject>> objects;
    Kind kind() const override { return Kind::Hotspots; }
    std::size_t markerCount() const override { return objects.size(); }
    engine::SceneObject* markerObject(std::size_t i) const override { return objects[i].get(); }
    float markerAlpha(std::size_t i) const override { return 0.1f * static_cast<float>(i); }
};

class Catalogue final : public device::ICatalogue {
public:
    bool IsLobby() const override { return false; }
    bool HasLoaded() const override { return true; }
    bool LoadPrevCubemap(bool) override { return true; }
    bool LoadNextCubemap(bool) override { return true; }
};

// A rig looking at a 20 x 10 grid of buttons 10 m ahead, with the ring,
// the reticle, the cursor fade, the idle detector and a long fade running.
struct Scene {
    engine::ManualClock clock;
    engine::Engine engine{clock};
    platform::Display display;
    platform::KeyboardState keys;
    platform::FakeHeadsetRuntime headset;
    platform::FakeXrDevice xr;
    platform::DeviceServices services;
    std::optional<platform::ScopedDeviceServices> scoped;
    device::PhoneViewerRig rig;
    engine::EventSystem* events = nullptr;

    Scene() {
        platform::StereoKit::ResetForTests();
        device::DeviceConfiguration::ResetForTests();
        display.dpi = 400.0f;
        services.display = &display;
        services.keyboard = &keys;
        services.headset = &headset;
        services.xr = &xr;
        scoped.emplace(services);
        xr.SetCenterEye(engine::Quat::Euler(0.0f, 2.0f, 0.0f));

        auto& canvasObject = engine.CreateObject("Canvas");
        canvasObject.transform().SetPosition({0.0f, 1.4f, 10.0f});
        auto& canvas = canvasObject.AddComponent<engine::Canvas>();
        canvasObject.AddComponent<engine::GraphicRaycaster>();
        engine::RectTransform::Ensure(canvasObject).sizeDelta = {40.0f, 20.0f};
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 20; ++col) {
                auto& o = engine.CreateObject("Target", &canvasObject);
                o.AddComponent<engine::Image>();
                o.AddComponent<engine::Button>();
                engine::RectTransform::Ensure(o).sizeDelta = {0.9f, 0.9f};
                o.transform().SetPosition({-9.5f + static_cast<float>(col), 1.4f - 4.5f + static_cast<float>(row), 10.0f});
            }
        }
        rig = device::PhoneViewerRig::Build(engine, {&canvas});

        auto& es = engine.CreateObject("EventSystem");
        events = &es.AddComponent<engine::EventSystem>();
        auto& gim = es.AddComponent<device::VRGazeInputModule>();
        gim.mode = device::VRGazeInputModule::Mode::Gaze;

        auto& cursor = engine.CreateObject("Cursor");
        auto& cursorGroup = cursor.AddComponent<engine::CanvasGroup>();
        auto& ringImage = engine.CreateObject("Ring", &cursor).AddComponent<engine::Image>();
        auto& ring = cursor.AddComponent<device::CircularSlider>();
        ring.gim = gim;
        ring.circularSlider = ringImage;
        auto& reticle = engine.CreateObject("Reticle", &cursor).AddComponent<device::VR_TargetReticle>();
        reticle.gim = gim;

        auto& scripts = engine.CreateObject("_Scripts");
        scripts.AddComponent<Catalogue>();
        scripts.AddComponent<device::VRTouchControls>();
        auto& markers = scripts.AddComponent<Markers>();
        for (int i = 0; i < 5; ++i) markers.objects.emplace_back(engine.CreateObject("Marker"));
        auto& faderObject = engine.CreateObject("CursorFade");
        faderObject.SetActive(false);
        faderObject.AddComponent<device::VR_UI_CursorFade>().cgCursorCB = cursorGroup;
        faderObject.SetActive(true);
        auto& idle = engine.CreateObject("Idle").AddComponent<device::VR_OVROnIdleEventCaller>();
        idle.VR_CameraRig = *rig.wrapper;

        rig.wrapper->ScreenFade(1.0e9f, device::VR_SDKWrapper::ScreenFadeMode::FadeOut, false);
        for (int i = 0; i < 600; ++i) Frame();  // past the dwell click: the ring holds full
    }
    ~Scene() {
        scoped.reset();
        platform::StereoKit::ResetForTests();
    }
    void Frame() {
        clock.Advance(1.0 / 60.0);
        engine.Step();
    }
};

void BM_GazeCastOver200Targets(benchmark::State& state) {
    Scene scene;
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        scene.events->Tick();
        allocations += benchalloc::count.load() - before;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GazeCastOver200Targets);

void BM_SteadyFrameOfInputFadesAndCursor(benchmark::State& state) {
    Scene scene;
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        scene.Frame();
        allocations += benchalloc::count.load() - before;
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SteadyFrameOfInputFadesAndCursor);

}  // namespace
