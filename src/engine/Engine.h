#pragma once
// The scene engine: owns the objects, the main loop, the scenes, the
// templates, the routines and delayed calls, the message inbox and the frame
// services, and reads all time from one injected Clock.
//
// One Step() is one frame, in this order:
//   1. time advances from the clock (deltaTime = real delta × timeScale)
//   2. a scene load requested between frames, or during the last load, is
//      carried out
//   3. frame services are polled, then the message inbox is delivered
//      (by object name and method name; no such object: a warning, dropped)
//   4. pending Starts
//   5. fixed steps: 0.02 s each from the accumulated deltaTime, at most 5
//      per frame, the excess dropped; FixedUpdate of every started component
//   6. the Input phase hooks (pointer rays, UI events), then Starts of
//      components made since step 4
//   7. Update of every enabled, started component
//   8. delayed calls (Invoke), then routines resume: next-frame, game-time,
//      real-time, predicate, operation waits, in the order the waits began,
//      then the Animate phase hooks (animator state machines)
//   9. LateUpdate
//  10. the Render phase hooks (cameras, post-render hooks)
//  11. end-of-frame routines
//  12. deferred destruction (Destroy), then a scene load requested this frame,
//      then the destruction asked for during that load
//
// Objects and components are iterated in creation order. Destroyed objects
// are released at the end of Step (or with the engine), never while a hook
// might still be running on them.
//
// Current(): the static facades (Time, Object) read the engine made last; its
// constructor sets the pointer and its destructor clears it. Code that has a
// component reaches its engine through gameObject().engine() instead.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/DelayedCalls.h"
#include "engine/FrameService.h"
#include "engine/Handle.h"
#include "engine/MessageInbox.h"
#include "engine/MethodRegistry.h"
#include "engine/RoutineScheduler.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

class Engine;

enum class FramePhase { Input, Render, Animate };
using PhaseHookToken = std::uint64_t;
// Creates a scene's objects with CreateObject/Instantiate/AddComponent.
using SceneBuilder = std::function<void(Engine&)>;
// Fills a template's root object (named after the template) with components and children.
using TemplateBuilder = std::function<void(SceneObject& root)>;

// Completes when the scene load it stands for has been carried out.
class SceneLoadOperation final : public AsyncOperation {
public:
    bool isDone() const override { return done_; }

private:
    friend class Engine;
    bool done_ = false;
};

class Engine {
public:
    static constexpr int kMaxFixedStepsPerFrame = 5;

    explicit Engine(Clock& clock);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // ---- loop -------------------------------------------------------------
    // One frame. Does nothing after ApplicationQuit.
    void Step();
    const FrameTime& frameTime() const { return time_; }
    void SetTimeScale(float scale);
    double RealtimeSinceStartup() const;
    Clock& clock() const { return clock_; }
    MessageInbox& inbox() { return inbox_; }
    // Polled at the start of each frame; the owner removes it before it dies.
    void AddFrameService(FrameService& service);
    void RemoveFrameService(FrameService& service);
    PhaseHookToken AddPhaseHook(FramePhase phase, std::function<void()> hook);
    void RemovePhaseHook(PhaseHookToken token);
    RoutineScheduler& routines() { return routines_; }
    DelayedCalls& delayedCalls() { return delayed_; }
    // One T per engine, made on first use and kept while the engine lives:
    // the per-engine state of facilities built over the core (registries of
    // cameras, renderers, ray casters). T needs a default constructor.
    template <typename T>
    T& Facility();

    // ---- objects ----------------------------------------------------------
    // A new active object, in the active scene (or under `parent`).
    SceneObject& CreateObject(std::string name = "Object", SceneObject* parent = nullptr);
    void RegisterTemplate(std::string name, TemplateBuilder build);
    bool HasTemplate(std::string_view name) const;
    // Builds the template's tree; the new components wake once the whole tree
    // exists. nullptr with a warning for an unknown name.
    SceneObject* Instantiate(std::string_view templateName, SceneObject* parent = nullptr);
    // At the end of the frame; hooks stop at once.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    void DestroyImmediate(SceneObject& object);
    void DestroyImmediate(Component& component);
    // The object's root survives scene loads from now on.
    void DontDestroyOnLoad(SceneObject& object);

    // Lookups see loaded and kept objects, skip objects being destroyed, and
    // by default only objects active in the hierarchy.
    SceneObject* Find(std::string_view name) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    std::size_t objectCount() const;

    // ---- scenes -----------------------------------------------------------
    // Appends to the build list; returns the scene's index.
    int AddScene(std::string name, SceneBuilder build);
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    std::optional<int> SceneIndex(std::string_view name) const;
    // Carried out at the end of the current frame, or at the start of the
    // next one when asked between frames or during a load (its builder, its
    // OnDestroy and scene-loaded hooks); the last request wins. The old
    // scene's objects (all but kept ones) are destroyed, the new scene is
    // built and woken, then every awake component gets OnSceneLoaded(index),
    // and the new components start in the following frame.
    void LoadScene(int index);
    void LoadScene(std::string_view name);
    // The same, observable as an operation that is done once the load was
    // carried out. An unknown scene gives a warning and a finished operation.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    // -1 and "" before the first load.
    int activeSceneIndex() const { return activeScene_; }
    const std::string& activeSceneName() const;

    // ---- application ------------------------------------------------------
    // OnApplicationPause(paused) to every awake component.
    void ApplicationPause(bool paused);
    // OnApplicationQuit to every awake component, then every object is
    // destroyed (OnDisable/OnDestroy) and the loop stops.
    void ApplicationQuit();
    bool hasQuit() const { return quit_; }

private:
    friend class Component;
    friend class SceneObject;

    struct SceneEntry {
        std::string name;
        SceneBuilder build;
    };
    struct PendingLoad {
        int index = 0;
        // Asked for during a load: waits for the next frame's start.
        bool atNextStart = false;
        std::vector<std::shared_ptr<SceneLoadOperation>> operations;
    };
    struct Hook {
        PhaseHookToken token;
        FramePhase phase;
        std::function<void()> run;
        bool removed = false;
    };

    // Held while walking an object's component list by index with calls out:
    // a component destroyed meanwhile stays listed (destroyed) until the
    // outermost walk ends, so no walker skips its neighbour.
    class ComponentWalk {
    public:
        explicit ComponentWalk(Engine& engine);
        ~ComponentWalk();
        ComponentWalk(const ComponentWalk&) = delete;
        ComponentWalk& operator=(const ComponentWalk&) = delete;

    private:
        Engine& engine_;
    };

    template <typename F>
    void Guarded(const Component& c, const char* operation, F&& f);
    static void LogFailure(const Component& c, const char* operation, const char* what);

    // lifecycle (EngineObjects.cpp)
    void AttachComponent(SceneObject& object, std::unique_ptr<Component> component);
    void AwakeComponent(Component& c);
    void UpdateLive(Component& c);
    void SetComponentEnabled(Component& c, bool enabled);
    void ApplyActivity(SceneObject& root);
    void Reparent(SceneObject& object, SceneObject* parent, bool worldPositionStays);
    void MarkDestroying(SceneObject& root);
    // Marks the tree for destruction and stops its routines and delayed calls.
    void Doom(SceneObject& root);
    void DestroyObjectNow(SceneObject& root);
    void DestroyComponentNow(Component& c);
    void ProcessDestroyQueues();
    void CallMethod(Component& c, const MethodRegistry::Method& method, std::string_view argument);
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();
    void FlushAwake();
    void RunStarts();
    template <typename F>
    void ForEachStarted(const char* operation, F&& f);
    void Compact();
    void CompactComponentLists();
    void FlushGraveyard();

    // loop (Engine.cpp)
    void AdvanceTime();
    void PollServices();
    void DeliverInbox();
    void RunFixedSteps();
    void RunHooks(FramePhase phase);

    // scenes (EngineScenes.cpp)
    void RequestLoad(int index, std::shared_ptr<SceneLoadOperation> operation);
    void PerformPendingLoad();

    Clock& clock_;
    FrameTime time_;
    double startReal_ = 0.0;
    double fixedAccumulator_ = 0.0;
    MessageInbox inbox_;
    std::vector<InboxMessage> inboxBatch_;
    std::vector<FrameService*> services_;
    int pollingDepth_ = 0;
    std::vector<std::unique_ptr<Hook>> hooks_;
    PhaseHookToken nextHookToken_ = 0;
    int hookDepth_ = 0;
    RoutineScheduler routines_;
    DelayedCalls delayed_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;
    bool objectsDirty_ = false;
    bool componentsDirty_ = false;
    std::vector<std::unique_ptr<SceneObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    int componentWalkDepth_ = 0;
    std::vector<SceneObject*> componentsToCompact_;
    std::vector<Handle<Component>> awakeQueue_;
    std::size_t awakeHead_ = 0;
    int flushDepth_ = 0;
    int batchDepth_ = 0;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<Component>> startScan_;
    std::vector<Handle<SceneObject>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;

    std::vector<SceneEntry> scenes_;
    int activeScene_ = -1;
    std::optional<PendingLoad> pendingLoad_;
    bool loading_ = false;
    std::map<std::string, TemplateBuilder, std::less<>> templates_;

    bool stepping_ = false;
    bool quit_ = false;
    bool tearingDown_ = false;
    // Kept buffers of ApplyActivity, one per nesting level (hooks may switch objects again).
    std::vector<std::vector<SceneObject*>> activityScratch_;
    std::size_t activityDepth_ = 0;
    std::map<std::type_index, std::shared_ptr<void>> facilities_;
};

template <typename T>
T& Engine::Facility() {
    auto& slot = facilities_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

template <typename F>
void Engine::Guarded(const Component& c, const char* operation, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogFailure(c, operation, e.what());
    } catch (...) {
        LogFailure(c, operation, "unknown exception");
    }
}

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!o || o->destroying() || (!includeInactive && !o->activeInHierarchy())) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
        if (!o || o->destroying() || (!includeInactive && !o->activeInHierarchy())) continue;
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace engine
