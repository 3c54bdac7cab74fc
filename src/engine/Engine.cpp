/*
 * Drives the frame loop: advances time, then runs services, messages, component hooks, phase
 * hooks, delayed calls and routines in a fixed order, with destruction and scene loads near the
 * end. Walks go by index because the code they call may add to or remove from the same lists;
 * removals leave a null or a flag, and the slot is erased once no walk is running. Exceptions from
 * component hooks, services and phase hooks become warnings, so one failure does not stop the
 * frame. Step refuses to nest, and quitting or teardown makes it do nothing.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
// Fixed steps are counted from a sum of frame deltas; allow for rounding.
constexpr double kStepEpsilon = 1e-7;
constexpr float kSmoothing = 0.2f;
}  // namespace

// The clock's reading at construction becomes time zero for this engine. A newer engine takes over
// as the current one.
Engine::Engine(Clock& clock)
    : clock_(clock), startReal_(clock.RealSeconds()), routines_(time_), delayed_(time_) {
    g_current = this;
}

Engine::~Engine() {
    tearingDown_ = true;
    // Frames first: they refer to components. No hooks run from here on.
    routines_.Clear();
    // Every object and component is marked before any is freed, so a destructor that looks at a
    // neighbour finds it already marked as destroyed.
    for (auto& o : objects_) {
        if (!o) continue;
        o->destroyed_ = true;
        o->life_.reset();
        for (auto& c : o->components_) {
            c->destroyed_ = true;
            c->live_ = false;
            c->life_.reset();
        }
    }
    components_.clear();
    objects_.clear();
    FlushGraveyard();
    // Destroying an older engine leaves the newer one current. Destroying the current one leaves
    // null; an earlier engine is not restored.
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::Current() { return g_current; }

// Called from Guarded's catch blocks, so a throwing hook costs one warning and the walk moves on
// to the next component.
void Engine::LogFailure(const Component& c, const char* operation, const char* what) {
    Debug::LogWarning(c.TypeName() + ":" + operation + ": " + what);
}

// Negative scales become 0, which stops scaled time while unscaled time runs on.
void Engine::SetTimeScale(float scale) { time_.timeScale = std::max(0.0f, scale); }

double Engine::RealtimeSinceStartup() const { return clock_.RealSeconds() - startReal_; }

void Engine::AddFrameService(FrameService& service) {
    // Adding a service twice keeps one entry, so it is polled once per frame.
    if (std::find(services_.begin(), services_.end(), &service) == services_.end()) services_.push_back(&service);
}

void Engine::RemoveFrameService(FrameService& service) {
    for (auto& s : services_) {
        // Only nulled here, since PollServices may be in the middle of the list; the slot goes
        // when the outermost poll ends.
        if (s == &service) s = nullptr;
    }
    if (pollingDepth_ == 0) std::erase(services_, nullptr);
}

PhaseHookToken Engine::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    PhaseHookToken token = ++nextHookToken_;
    // Each hook has its own allocation, so RunHooks can keep a pointer to the running one even if
    // adding another makes the vector reallocate.
    hooks_.push_back(std::make_unique<Hook>(Hook{token, phase, std::move(hook)}));
    return token;
}

void Engine::RemovePhaseHook(PhaseHookToken token) {
    for (auto& h : hooks_) {
        // A hook may remove itself while it runs. The flag keeps its function object alive until
        // RunHooks has finished.
        if (h->token == token) h->removed = true;
    }
    if (hookDepth_ == 0) std::erase_if(hooks_, [](const auto& h) { return h->removed; });
}

template <typename F>
void Engine::ForEachStarted(const char* operation, F&& f) {
    // By index: components added meanwhile land past the end and have not started.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        // Checked right before each call, because an earlier component's hook may have disabled or
        // destroyed this one.
        if (!c || !c->started_ || !c->live_ || c->destroying()) continue;
        Guarded(*c, operation, [&] { f(*c); });
    }
}

void Engine::Step() {
    if (quit_ || tearingDown_) return;
    if (stepping_) {
        Debug::LogWarning("Engine:Step: called from inside a frame; ignored");
        return;
    }
    stepping_ = true;
    AdvanceTime();
    // Any request still waiting here is carried out, including one marked atNextStart by the
    // previous load.
    if (pendingLoad_) PerformPendingLoad();
    PollServices();
    DeliverInbox();
    RunStarts();
    RunFixedSteps();
    RunHooks(FramePhase::Input);
    RunStarts();
    ForEachStarted("Update", [](Component& c) { c.Update(); });
    delayed_.Run([this](Component& c, const MethodRegistry::Method& m) {
        // An earlier call in the same run may have doomed this component.
        if (!c.destroying()) CallMethod(c, m, {});
    });
    routines_.ResumeWaiting();
    RunHooks(FramePhase::Animate);
    ForEachStarted("LateUpdate", [](Component& c) { c.LateUpdate(); });
    RunHooks(FramePhase::Render);
    routines_.ResumeEndOfFrame();
    ProcessDestroyQueues();
    // A request made during a load carries atNextStart and is left for the next frame, so scenes
    // that keep loading each other cannot loop here.
    if (pendingLoad_ && !pendingLoad_->atNextStart && !quit_) {
        PerformPendingLoad();
        // What the load destroyed (old OnDestroy hooks, the builder, scene-loaded hooks) goes this frame.
        ProcessDestroyQueues();
    }
    Compact();
    FlushGraveyard();
    stepping_ = false;
}

void Engine::AdvanceTime() {
    const double real = clock_.RealSeconds() - startReal_;
    // If the clock steps back, the delta is 0 and unscaledTime holds its value until the clock has
    // passed it again.
    const double unscaled = std::max(0.0, real - time_.unscaledTime);
    const double scaled = unscaled * static_cast<double>(time_.timeScale);
    ++time_.frameCount;
    // Taken from the clock's total rather than summed from deltas, so rounding does not build up.
    time_.unscaledTime = std::max(real, time_.unscaledTime);
    time_.unscaledDeltaTime = static_cast<float>(unscaled);
    time_.deltaTime = static_cast<float>(scaled);
    time_.time += scaled;
    if (time_.frameCount == 1) {
        time_.smoothDeltaTime = time_.deltaTime;
    } else {
        // Moves a fifth of the way to the new delta: from 0.02 with a frame of 0.07 it becomes
        // 0.03. The first frame sets it directly, as there is nothing to blend with.
        time_.smoothDeltaTime += (time_.deltaTime - time_.smoothDeltaTime) * kSmoothing;
    }
    fixedAccumulator_ += scaled;
}

void Engine::PollServices() {
    ++pollingDepth_;
    for (std::size_t i = 0; i < services_.size(); ++i) {
        if (FrameService* s = services_[i]) {
            try {
                s->PollFrame();
            } catch (const std::exception& e) {
                Debug::LogWarning(std::string("Engine:PollFrame: ") + e.what());
            } catch (...) {
                Debug::LogWarning("Engine:PollFrame: unknown exception");
            }
        }
    }
    if (--pollingDepth_ == 0) std::erase(services_, nullptr);
}

void Engine::DeliverInbox() {
    inbox_.TakeAll(inboxBatch_);
    for (const InboxMessage& m : inboxBatch_) {
        // Looked up per message, so a target created by an earlier message of the batch can be
        // found.
        SceneObject* target = Find(m.objectName);
        if (!target) {
            Debug::LogWarning("MessageInbox: no object named \"" + m.objectName + "\" for \"" + m.method +
                              "\"; message dropped");
            continue;
        }
        if (m.argument) {
            target->SendMessage(m.method, *m.argument);
        } else {
            target->SendMessage(m.method);
        }
    }
    inboxBatch_.clear();
}

void Engine::RunFixedSteps() {
    const double step = static_cast<double>(time_.fixedDeltaTime);
    int steps = 0;
    // With a step of 0.02 and 0.13 accumulated, five steps leave 0.03; the block below drops one
    // more whole step and carries 0.01 into the next frame.
    while (steps < kMaxFixedStepsPerFrame && fixedAccumulator_ + kStepEpsilon >= step) {
        fixedAccumulator_ -= step;
        ++steps;
    }
    if (fixedAccumulator_ + kStepEpsilon >= step) {
        // More than a frame can catch up with: the whole steps beyond it are dropped.
        fixedAccumulator_ -= std::floor((fixedAccumulator_ + kStepEpsilon) / step) * step;
    }
    // The tolerance can admit a step slightly early and leave a tiny negative remainder, which is
    // cut to 0.
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_);
    if (steps == 0) return;
    // FixedUpdate sees the fixed step as deltaTime; the frame's own value must be back before
    // Update runs.
    const float frameDelta = time_.deltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.inFixedStep = true;
    for (int i = 0; i < steps; ++i) {
        time_.fixedTime += step;
        ForEachStarted("FixedUpdate", [](Component& c) { c.FixedUpdate(); });
    }
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
}

void Engine::RunHooks(FramePhase phase) {
    ++hookDepth_;
    // The size is read again on each pass, so a hook added for this phase by a running hook still
    // runs in the same pass.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        Hook* h = hooks_[i].get();
        if (h->removed || h->phase != phase) continue;
        const char* name = phase == FramePhase::Input    ? "Engine:Input: "
                           : phase == FramePhase::Render ? "Engine:Render: "
                                                         : "Engine:Animate: ";
        try {
            h->run();
        } catch (const std::exception& e) {
            Debug::LogWarning(std::string(name) + e.what());
        } catch (...) {
            Debug::LogWarning(std::string(name) + "unknown exception");
        }
    }
    if (--hookDepth_ == 0) std::erase_if(hooks_, [](const auto& h) { return h->removed; });
}

void Engine::ApplicationPause(bool paused) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        // Tests awake_ rather than started_ or live_, so components that have not started yet are
        // told as well.
        if (!c || !c->awake_ || c->destroying()) continue;
        Guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

void Engine::ApplicationQuit() {
    if (quit_ || tearingDown_) return;
    // Set before the hooks run, so a hook that calls ApplicationQuit again returns at once.
    quit_ = true;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->awake_ || c->destroying()) continue;
        Guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
    // Cleared after the quit hooks, so a load requested by one of them is dropped too.
    pendingLoad_.reset();
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject* o = objects_[i].get();
        // Starts from objects without a parent, as DestroyObjectNow takes the root of a tree.
        if (o && !o->destroyed_ && !o->parent_) DestroyObjectNow(*o);
    }
    ProcessDestroyQueues();
}

}  // namespace engine
