// Frame cost of the scene engine, and a check that a steady-state frame
// allocates nothing: every operator new of this binary is counted, and the
// count over the timed frames is reported (and must be zero).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Event.h"

#include "AllocationCounter.h"

namespace {

using namespace engine;

class Spinner : public Component {
public:
    float angle = 0.0f;
    Event<float>* turned = nullptr;

protected:
    void Update() override {
        angle += 90.0f * Time::deltaTime();
        transform().SetLocalRotation(Quat::Euler(0.0f, angle, 0.0f));
        if (turned) turned->Raise(angle);
    }
    void LateUpdate() override { benchmark::DoNotOptimize(transform().position()); }
};

class Waiter : public Component {
public:
    static Routine WaitLong() {
        for (;;) co_await WaitForSeconds(1.0e9);
    }
    static Routine EveryFrame(int* counter) {
        for (;;) {
            co_await NextFrame{};
            ++*counter;
        }
    }
    // Polled every frame; true once the flag is set, which it never is here.
    static Routine WaitForFlag(const bool* flag, int* polls) {
        co_await WaitUntil{[flag, polls] {
            ++*polls;
            return *flag;
        }};
    }
};

// Runs warm-up frames, then the timed ones, and reports allocations per frame.
void RunFrames(benchmark::State& state, ManualClock& clock, Engine& engine) {
    for (int i = 0; i < 10; ++i) {
        clock.Advance(1.0 / 60.0);
        engine.Step();
    }
    const std::int64_t before = benchalloc::count.load();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        clock.Advance(1.0 / 60.0);
        engine.Step();
        ++frames;
    }
    const double allocations = static_cast<double>(benchalloc::count.load() - before);
    state.counters["allocs_per_frame"] = allocations / static_cast<double>(frames ? frames : 1);
    if (allocations > 0) state.SkipWithError("a steady-state frame allocated on the heap");
}

void BM_FrameWith1000Objects(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    SceneObject& root = engine.CreateObject("root");
    // One event raised per frame, with handlers too big for std::function's small buffer.
    Event<float> turned;
    double sums[4] = {};
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = engine.CreateObject("spinner", i % 2 ? &root : nullptr);
        auto& s = o.AddComponent<Spinner>();
        if (i < 4) turned.Subscribe(s.lifetime(), [&sums, i, &o, &s](float a) { sums[i] += a + o.layer() + s.angle; });
        if (i == 0) s.turned = &turned;
    }
    RunFrames(state, clock, engine);
    benchmark::DoNotOptimize(sums);
}
BENCHMARK(BM_FrameWith1000Objects);

void BM_FrameWith10000WaitingRoutines(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    auto& owner = engine.CreateObject("owner").AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) owner.StartCoroutine(Waiter::WaitLong());
    RunFrames(state, clock, engine);
    state.counters["routines"] = static_cast<double>(engine.routines().activeCount());
}
BENCHMARK(BM_FrameWith10000WaitingRoutines);

void BM_FrameWith10000RoutinesResumingEachFrame(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    int resumed = 0;
    auto& owner = engine.CreateObject("owner").AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) owner.StartCoroutine(Waiter::EveryFrame(&resumed));
    RunFrames(state, clock, engine);
    benchmark::DoNotOptimize(resumed);
}
BENCHMARK(BM_FrameWith10000RoutinesResumingEachFrame);

void BM_FrameWith10000PredicateWaits(benchmark::State& state) {
    ManualClock clock;
    Engine engine(clock);
    const bool flag = false;
    int polls = 0;
    auto& owner = engine.CreateObject("owner").AddComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) owner.StartCoroutine(Waiter::WaitForFlag(&flag, &polls));
    RunFrames(state, clock, engine);
    // Every routine's predicate ran in every frame.
    if (polls != 10000 * (10 + static_cast<int>(state.iterations()))) state.SkipWithError("predicates not polled");
    state.counters["routines"] = static_cast<double>(engine.routines().activeCount());
}
BENCHMARK(BM_FrameWith10000PredicateWaits);

}  // namespace
