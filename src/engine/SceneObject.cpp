/*
 * Keeps a scene object's own state, such as its layer, active flag and place among its siblings,
 * and answers lookups along the parent and child links. Changes that reach beyond the object
 * (activity, reparenting, attaching components, calling their methods) are passed on to the
 * engine.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/MethodRegistry.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this), life_(std::make_shared<char>('\0')) {}

SceneObject::~SceneObject() {
    // Components go while the transform and the rest of the object still exist.
    components_.clear();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::Count) {
        Debug::LogWarning("SceneObject:SetLayer: layer " + std::to_string(layer) + " out of range for \"" + name_ +
                          "\"");
        return;
    }
    layer_ = layer;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A destroyed object still records the flag, but the engine is no longer asked to apply it.
    if (!destroyed_) engine_.ApplyActivity(*this);
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (destroyed_) return;
    engine_.Reparent(*this, parent, worldPositionStays);
}

std::size_t SceneObject::GetSiblingIndex() const {
    // An object without a parent reports 0, the same as a first child.
    if (!parent_) return 0;
    const auto& s = parent_->children_;
    return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    if (!parent_) return;
    auto& s = parent_->children_;
    std::erase(s, this);
    // The index counts positions after the object has been taken out, and is clamped to the end.
    // With children A, B, C, moving A to 2 gives B, C, A, and so does any larger index.
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(std::min(index, s.size())), this);
}

void SceneObject::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(parent_->children_.size());
}

// Goes down one level for each part of the path, matching names exactly. Empty parts are skipped,
// so "Body//Arm/" means Body, then Arm, while "" and "/" give nullptr. The first sibling with a
// matching name is taken without backtracking: if two are called A and only the second holds B,
// "A/B" finds nothing.
SceneObject* SceneObject::FindChild(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const SceneObject* next = nullptr;
        for (const SceneObject* c : at->children_) {
            if (c->name_ == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return at == this ? nullptr : const_cast<SceneObject*>(at);
}

// The search starts at the parent, so an object is not its own child.
bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_) {
        if (p == &ancestor) return true;
    }
    return false;
}

bool SceneObject::kept() const {
    const SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    // Only the root's flag counts; one set on an object further down has no effect while it has a
    // parent.
    return o->kept_;
}

void SceneObject::Attach(std::unique_ptr<Component> component) { engine_.AttachComponent(*this, std::move(component)); }

void SceneObject::SendMessage(std::string_view method) const { DeliverMessage(method, {}); }

void SceneObject::SendMessage(std::string_view method, std::string_view argument) const {
    DeliverMessage(method, argument);
}

void SceneObject::DeliverMessage(std::string_view method, std::string_view argument) const {
    bool delivered = false;
    // By index: a receiver may add components; one it destroys stays listed until the walk ends.
    Engine::ComponentWalk walk(engine_);
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        // A component being destroyed is passed over and does not count as a receiver, so the
        // warning below still appears if no other component has the method.
        if (c.destroying()) continue;
        const MethodRegistry::Method* m = MethodRegistry::Find(c, method);
        if (!m) continue;
        delivered = true;
        engine_.CallMethod(c, *m, argument);
    }
    if (!delivered) {
        Debug::LogWarning("SceneObject:SendMessage: no component of \"" + name_ + "\" has a method \"" +
                          std::string(method) + "\"");
    }
}

}  // namespace engine
