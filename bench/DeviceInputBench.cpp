// The input layer per frame: the gaze cast over a panel of 200 UI targets,
// and a whole steady frame of the rig (head pose, gaze with the dwell ring
// and reticle, both eyes fading, the cursor fade, the idle detector). The
// gaze rests on one target past its dwell click: it hovers, the ring holds
// full and the reticle shows the hover; each benchmark checks that before
// and after it runs. The "allocs" counter is the heap allocations per
// frame; a steady frame makes none, and one that does fails the run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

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
#include "CheckedReporter.h"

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

// A rig looking at one of a 20 x 10 grid of buttons 10 m ahead, with the
// ring, the reticle, the cursor fade, the idle detector and a long fade
// running.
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
    device::VRGazeInputModule* gaze = nullptr;
    engine::Image* ringFill = nullptr;
    device::VR_TargetReticle* reticle = nullptr;
    engine::Handle<engine::SceneObject> aimed;
    int aimedClicks = 0;

    Scene() {
        platform::StereoKit::ResetForTests();
        device::DeviceConfiguration::ResetForTests();
        display.dpi = 400.0f;
        services.display = &display;
        services.keyboard = &keys;
        services.headset = &headset;
        services.xr = &xr;
        scoped.emplace(services);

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
                if (row == 5 && col == 10) {
                    aimed = engine::Handle<engine::SceneObject>(o);
                    o.GetComponent<engine::Button>()->onClick.AddListener([this] { ++aimedClicks; });
                }
            }
        }
        rig = device::PhoneViewerRig::Build(engine, {&canvas});

        auto& es = engine.CreateObject("EventSystem");
        events = &es.AddComponent<engine::EventSystem>();
        auto& gim = es.AddComponent<device::VRGazeInputModule>();
        gim.mode = device::VRGazeInputModule::Mode::Gaze;
        gaze = &gim;

        auto& cursor = engine.CreateObject("Cursor");
        auto& cursorGroup = cursor.AddComponent<engine::CanvasGroup>();
        auto& ringImage = engine.CreateObject("Ring", &cursor).AddComponent<engine::Image>();
        auto& ring = cursor.AddComponent<device::CircularSlider>();
        ring.gim = gim;
        ring.circularSlider = ringImage;
        ringFill = &ringImage;
        auto& reticleComponent = engine.CreateObject("Reticle", &cursor).AddComponent<device::VR_TargetReticle>();
        reticleComponent.gim = gim;
        reticle = &reticleComponent;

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
        // The head turns straight at the middle of the aimed button.
        Frame();
        const engine::Vector3 eye = rig.uiCamera->transform().position();
        xr.SetCenterEye(engine::Quat::LookRotation(aimed->transform().position() - eye));
        for (int i = 0; i < 600; ++i) Frame();  // past the dwell click: the ring holds full
    }
    // Empty when the gaze rests on the aimed button past its one dwell click,
    // with the ring full and the reticle hovering; otherwise what is wrong.
    std::string GazeProblem() const {
        if (gaze->currentLookAtHandler != aimed) return "the gaze is not on the aimed button";
        if (gaze->currentLookAtHandlerClickTime != device::VRGazeInputModule::kFired)
            return "the dwell click on the aimed button has not fired";
        if (aimedClicks != 1) return "the aimed button was clicked " + std::to_string(aimedClicks) + " times, not once";
        if (ringFill->fillAmount() != 1.0f) return "the dwell ring is not full";
        if (!reticle->isHovering) return "the reticle does not show the hover";
        return {};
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

// Ends the run when the gaze is not where the scene put it, or a frame allocated.
void Check(benchmark::State& state, const Scene& scene, std::int64_t allocations) {
    if (const std::string problem = scene.GazeProblem(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
    } else if (allocations != 0) {
        state.SkipWithError("a steady input frame allocated on the heap");
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_GazeCastOver200Targets(benchmark::State& state) {
    Scene scene;
    if (const std::string problem = scene.GazeProblem(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        scene.events->Tick();
        allocations += benchalloc::count.load() - before;
    }
    Check(state, scene, allocations);
}
BENCHMARK(BM_GazeCastOver200Targets);

void BM_SteadyFrameOfInputFadesAndCursor(benchmark::State& state) {
    Scene scene;
    if (const std::string problem = scene.GazeProblem(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::int64_t allocations = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        scene.Frame();
        allocations += benchalloc::count.load() - before;
    }
    Check(state, scene, allocations);
}
BENCHMARK(BM_SteadyFrameOfInputFadesAndCursor);

}  // namespace
