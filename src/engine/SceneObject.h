#pragma once
// A node of the scene: name, tag, layer, active flag, parent and ordered
// children, a Transform and components. Objects are made by the Engine
// (CreateObject, Instantiate, scene builders) and owned by it; keep a
// Handle<SceneObject> rather than a pointer to one that may be destroyed.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class Engine;

class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Values outside 0..31 are ignored with a warning.
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Sends OnEnable/OnDisable to the components whose state changes, wakes
    // components that were never active, and stops the routines of every
    // object that leaves the active hierarchy.
    void SetActive(bool active);

    SceneObject* parent() const { return parent_; }
    SceneObject& root();
    // Keeps the world pose by default. Making an object its own ancestor is
    // refused with a warning.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject* GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A descendant by name or by a path of names ("Panel/Title"), inactive ones included.
    SceneObject* FindChild(std::string_view path) const;
    bool IsChildOf(const SceneObject& ancestor) const;

    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    // Lookups skip components that are destroyed or being destroyed.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // Self first, then the ancestors.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    // Self first, then the descendants depth first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    std::size_t componentCount() const { return components_.size(); }
    Component* GetComponentAt(std::size_t index) const {
        return index < components_.size() ? components_[index].get() : nullptr;
    }

    // Calls the named method (MethodRegistry) on every component that has it,
    // enabled or not; a warning when none has.
    void SendMessage(std::string_view method) const;
    void SendMessage(std::string_view method, std::string_view argument) const;

    // True from the Destroy call on; destroyed() once it took effect.
    bool destroying() const { return pendingDestroy_ || destroyed_; }
    bool destroyed() const { return destroyed_; }
    // Whether the object (through its root) survives scene loads.
    bool kept() const;
    std::weak_ptr<const void> lifetime() const { return life_; }

private:
    friend class Engine;
    SceneObject(Engine& engine, std::string name);
    void Attach(std::unique_ptr<Component> component);
    void DeliverMessage(std::string_view method, std::string_view argument) const;

    template <typename T>
    T* FindInChildren(bool includeInactive) const;
    template <typename T>
    void CollectInChildren(bool includeInactive, std::vector<T*>& out) const;

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool destroyed_ = false;
    bool kept_ = false;
    // Holds destroyed components left in place during a walk of the list.
    bool compactPending_ = false;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
    std::shared_ptr<const void> life_;
    std::size_t listIndex_ = 0;
};

template <typename T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroying()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->destroying()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <typename T>
T* SceneObject::FindInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const SceneObject* child : children_) {
        if (T* t = child->FindInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    return FindInChildren<T>(includeInactive);
}

template <typename T>
void SceneObject::CollectInChildren(bool includeInactive, std::vector<T*>& out) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_) {
        if (c->destroying()) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (const SceneObject* child : children_) child->CollectInChildren<T>(includeInactive, out);
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren<T>(includeInactive, out);
    return out;
}

// Component's forwarding templates, now that SceneObject is complete.
template <typename T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
    return object_->GetComponents<T>();
}
template <typename T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return object_->GetComponentInParent<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <typename T, typename... Args>
T& Component::AddComponent(Args&&... args) {
    return object_->AddComponent<T>(std::forward<Args>(args)...);
}

}  // namespace engine
