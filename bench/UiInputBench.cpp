// One frame of pointer input over 200 UI targets: the gaze moves to another
// button every frame, so each frame casts the ray against four canvases,
// sorts the hits, and sends exit and enter along the hover chains. Once
// warm, a frame allocates nothing: counter allocs_per_frame must read 0, and
// a frame that allocates fails the run. Operator new is counted only while
// the event system works.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "AllocationCounter.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/PointerInputModule.h"
#include "engine/RectTransform.h"

namespace {

constexpr int kCanvases = 4;
constexpr int kColumns = 10;
constexpr int kRows = 5;

void BM_PointerFrameOver200Targets(benchmark::State& state) {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine::SceneObject& cameraObject = engine.CreateObject("UI Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<engine::Camera>();
    engine::SceneObject& es = engine.CreateObject("EventSystem");
    auto& eventSystem = es.AddComponent<engine::EventSystem>();
    auto& module = es.AddComponent<engine::PointerInputModule>();

    // Four canvases side by side, each a panel of 10 x 5 buttons with a label.
    std::vector<engine::Vector3> targets;
    std::vector<engine::SceneObject*> buttons;
    for (int c = 0; c < kCanvases; ++c) {
        engine::SceneObject& canvas = engine.CreateObject("Canvas");
        canvas.transform().SetPosition({(static_cast<float>(c) - 1.5f) * 6.0f, 0.0f, 8.0f});
        canvas.transform().SetLocalScale(engine::Vector3(0.01f));
        canvas.AddComponent<engine::RectTransform>().sizeDelta = {550, 300};
        canvas.AddComponent<engine::Canvas>().sortingOrder = c;
        canvas.AddComponent<engine::GraphicRaycaster>();
        engine::SceneObject& panel = engine.CreateObject("Panel", &canvas);
        panel.AddComponent<engine::CanvasGroup>();
        panel.AddComponent<engine::RectTransform>().sizeDelta = {550, 300};
        panel.AddComponent<engine::Image>().raycastTarget = false;
        for (int r = 0; r < kRows; ++r) {
            for (int k = 0; k < kColumns; ++k) {
                engine::SceneObject& b = engine.CreateObject("Button", &panel);
                b.transform().SetLocalPosition({-247.5f + 55.0f * static_cast<float>(k), 120.0f - 60.0f * r, 0});
                b.AddComponent<engine::RectTransform>().sizeDelta = {50, 50};
                b.AddComponent<engine::Image>();
                b.AddComponent<engine::Button>();
                engine::SceneObject& label = engine.CreateObject("Label", &b);
                label.AddComponent<engine::RectTransform>().sizeDelta = {40, 20};
                label.AddComponent<engine::Image>().raycastTarget = false;
                targets.push_back(b.transform().position());
                buttons.push_back(&b);
            }
        }
    }

    std::size_t next = 0;
    std::size_t missed = 0;  // frames whose hover did not reach the button looked at
    auto frame = [&] {
        cameraObject.transform().LookAt(targets[next]);
        eventSystem.Tick();
        if (module.currentClickHandler() != buttons[next]) ++missed;
        next = (next + 7) % targets.size();
    };
    for (std::size_t i = 0; i < targets.size() * 2; ++i) frame();  // warm: every buffer at its size

    std::int64_t allocations = 0;
    std::size_t frames = 0;
    missed = 0;
    for (auto _ : state) {
        const std::int64_t before = benchalloc::count.load();
        frame();
        allocations += benchalloc::count.load() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames));
    state.counters["targets"] = static_cast<double>(targets.size());
    if (missed != 0) {
        state.SkipWithError("the hover missed the button looked at");
    } else if (allocations != 0) {
        state.SkipWithError("a warm pointer frame allocated on the heap");
    }
}
BENCHMARK(BM_PointerFrameOver200Targets);

}  // namespace
