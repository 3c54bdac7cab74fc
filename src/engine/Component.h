#pragma once
// The base of everything that lives on a scene object. Override the hooks you
// need; the engine calls them:
//
//   Awake        once, when the object is first active: inside AddComponent,
//                or, for objects built by a scene or template, once the whole
//                build has finished (so the builder can set fields first)
//   OnEnable     after Awake and at each later switch from off to on (the
//                component enabled and its object active in the hierarchy)
//   Start        once, before the component's first FixedUpdate/Update; all of
//                a frame's Starts run before any Update of that frame
//   FixedUpdate, Update, LateUpdate   while enabled and active, once started
//   OnDisable    at each switch from on to off, and before OnDestroy
//   OnDestroy    when the component or its object is destroyed (if awake)
//   OnApplicationPause, OnApplicationQuit, OnSceneLoaded   to every awake
//                component, those on kept objects included
//
// An exception escaping a hook is logged as a warning ("Type:Hook: what") and
// the frame goes on. Once Destroy was called for a component or its object it
// is out of play: its routines and delayed calls stop at once, it gets no more
// hooks except OnDisable/OnDestroy at the end of the frame, and lookups skip
// it; handles still read it until then.
//
// Methods callable by name (Invoke, SendMessage, the message inbox) are
// registered with ZIRKO_METHOD (MethodRegistry.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Routine.h"

namespace engine {

class Engine;
class SceneObject;
class Transform;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Valid once the component has been added (not inside its constructor).
    SceneObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, awake and on an object active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }
    // True once destroyed (the end of the frame for Destroy).
    bool destroyed() const { return destroyed_; }
    // True from the Destroy call on, for the component or its object.
    bool destroying() const;

    // Expires when the component is destroyed; use it with Event::Subscribe.
    std::weak_ptr<const void> lifetime() const { return life_; }
    // The class name without namespaces, for log lines.
    virtual std::string TypeName() const;

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args);

    // Routines (Routine.h). The first step runs inside StartCoroutine.
    RoutineHandle StartCoroutine(Routine routine, std::string_view name = {});
    // Only this component's own routines; others are left alone.
    void StopCoroutine(RoutineHandle handle);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();
    bool IsRunning(RoutineHandle handle) const;

    // Delayed calls by registered method name, on scaled game time. They fire
    // in the routine phase of the first frame at or after their time, never
    // in the frame that scheduled them, also while the component is disabled
    // or its object inactive, and end with the component. An unknown name, or
    // a repeating period that is not a positive, finite number of seconds, is
    // a warning and schedules nothing.
    void Invoke(std::string_view method, double delaySeconds);
    void InvokeRepeating(std::string_view method, double delaySeconds, double periodSeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;

    // Calls the named method on every component of this object that has it.
    void SendMessage(std::string_view method) const;
    void SendMessage(std::string_view method, std::string_view argument) const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnSceneLoaded(int /*sceneIndex*/) {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class RoutineScheduler;

    SceneObject* object_ = nullptr;
    std::shared_ptr<const void> life_;
    std::size_t listIndex_ = 0;
    std::uint32_t routineHead_ = 0;
    bool enabled_ = true;
    bool awake_ = false;
    bool live_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool pendingDestroy_ = false;
    bool destroyNoticed_ = false;
    bool destroyed_ = false;
};

}  // namespace engine

// Completes the templates above; SceneObject.h includes this header first.
#include "engine/SceneObject.h"
