// Engine: objects, components and their lifecycle.
#include <algorithm>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

namespace {

// Lists the root and its descendants with each parent ahead of its children: if A has children B
// and C, and B has D, the result is A, B, D, C. Callers walk this snapshot, so a hook that changes
// child lists cannot upset their loop.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (std::size_t i = 0; i < root.childCount(); ++i) CollectSubtree(*root.GetChild(i), out);
}

}  // namespace

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> made(new SceneObject(*this, std::move(name)));
    SceneObject& o = *made;
    if (parent && parent->destroyed_) {
        // Its parent's memory goes at the end of the frame: the child goes with it, never in play.
        Debug::LogWarning("Engine:CreateObject: parent \"" + parent->name_ + "\" of \"" + o.name_ +
                          "\" is destroyed; the object is made destroyed");
        o.pendingDestroy_ = true;
        o.destroyed_ = true;
        o.life_.reset();
        graveyard_.push_back(std::move(made));
        return o;
    }
    // Taken before the push, so it is the slot the object is about to fill. DestroyObjectNow uses
    // it to reach the owning pointer without a search.
    o.listIndex_ = objects_.size();
    objects_.push_back(std::move(made));
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        // A child made under an inactive parent starts inactive, so components attached to it do
        // not wake yet.
        o.activeInHierarchy_ = parent->activeInHierarchy_;
        // Doomed but not queued: the queued ancestor collects its subtree afresh when it is
        // destroyed and takes this child along.
        if (parent->destroying()) o.pendingDestroy_ = true;
    }
    return o;
}

// Slots are null between a destruction and the next Compact. Objects that are only pending
// destruction still count.
std::size_t Engine::objectCount() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(),
                                                  [](const auto& o) { return o && !o->destroyed_; }));
}

// The object owns the component; components_ holds a bare pointer to it. Awake runs before this
// returns, unless a batch is open or the object is inactive or on its way out.
void Engine::AttachComponent(SceneObject& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = &object;
    if (object.destroyed_ || tearingDown_) {
        // Released with its dead object; never seen by the loop.
        c.destroyed_ = true;
        c.life_.reset();
        object.components_.push_back(std::move(component));
        return;
    }
    c.listIndex_ = components_.size();
    components_.push_back(&c);
    object.components_.push_back(std::move(component));
    // It is listed by now, so DestroyObjectNow still finds and releases it with the object.
    if (object.destroying()) return;  // never wakes
    // While a scene or template is being built, Awake waits until the whole tree stands;
    // FlushAwake then goes through the queue in attach order.
    if (batchDepth_ > 0) {
        awakeQueue_.emplace_back(c);
        return;
    }
    if (object.activeInHierarchy_) AwakeComponent(c);
}

// Runs the creation hooks in order: Awake, then OnEnable if the component is enabled, with Start
// left to RunStarts. The flag is set before the hook, so a nested call for the same component
// returns at once.
void Engine::AwakeComponent(Component& c) {
    if (c.awake_ || c.destroying()) return;
    c.awake_ = true;
    Guarded(c, "Awake", [&] { c.Awake(); });
    // Destroyed during its own creation: no later hooks.
    if (c.destroying()) return;
    UpdateLive(c);
    // Queued even when disabled, and just once; RunStarts holds the entry back until the component
    // is live.
    if (!c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.emplace_back(c);
    }
}

// Compares live_ with what the flags now call for and runs a hook only on a difference. Enabling a
// component of an inactive object thus does nothing yet; OnEnable comes when the object is
// activated.
void Engine::UpdateLive(Component& c) {
    const bool on = c.awake_ && c.enabled_ && !c.destroyed_ && c.object_->activeInHierarchy_;
    if (on && !c.live_) {
        if (c.destroying()) return;
        // Set before the hook: if OnEnable disables its own component, the nested call finds live_
        // true and runs OnDisable, keeping the two hooks paired.
        c.live_ = true;
        Guarded(c, "OnEnable", [&] { c.OnEnable(); });
    } else if (!on && c.live_) {
        c.live_ = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

// Before Awake this only records the flag, since UpdateLive needs awake_ as well.
void Engine::SetComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    UpdateLive(c);
}

// Scope guard for loops over components_ of an object by index. While one is open, destroyed
// components keep their place and FlushGraveyard frees nothing. Walks nest, and only the end of
// the outermost one compacts.
Engine::ComponentWalk::ComponentWalk(Engine& engine) : engine_(engine) { ++engine_.componentWalkDepth_; }

Engine::ComponentWalk::~ComponentWalk() {
    if (--engine_.componentWalkDepth_ == 0) engine_.CompactComponentLists();
}

void Engine::CompactComponentLists() {
    if (componentWalkDepth_ > 0) return;
    for (std::size_t i = 0; i < componentsToCompact_.size(); ++i) {
        SceneObject* o = componentsToCompact_[i];
        o->compactPending_ = false;
        if (o->destroyed_) continue;  // its components go with it
        auto& owned = o->components_;
        for (auto& c : owned) {
            if (c->destroyed_) componentGraveyard_.push_back(std::move(c));
        }
        // Moved-out pointers are null, so this drops exactly those and keeps the order of the
        // rest.
        std::erase(owned, nullptr);
    }
    componentsToCompact_.clear();
}

// Passes activity down from the root and notifies only objects whose flag flipped. Switch off P
// with children A (on) and B (already off by itself): P and A are notified, B is not.
void Engine::ApplyActivity(SceneObject& root) {
    // Recompute the flags first, then notify, so every hook sees the final state.
    // The list reuses a kept buffer of this nesting level: switching UI on and off allocates nothing once warm.
    if (activityScratch_.size() <= activityDepth_) activityScratch_.resize(activityDepth_ + 1);
    // Moved out of the member, so a nested call from a hook, which uses the next level's slot,
    // cannot touch this list even if it resizes activityScratch_.
    std::vector<SceneObject*> changed = std::move(activityScratch_[activityDepth_]);
    changed.clear();
    ++activityDepth_;
    struct Restore {
        Engine& e;
        std::vector<SceneObject*>& list;
        ~Restore() {
            // The depth drops first, so the index is again the slot the buffer came from: taken at
            // depth 0, returned to slot 0.
            --e.activityDepth_;
            e.activityScratch_[e.activityDepth_] = std::move(list);
        }
    } restore{*this, changed};
    auto recompute = [&](auto& self, SceneObject& o, bool parentActive) -> void {
        const bool active = o.activeSelf_ && parentActive;
        // An unchanged flag changes nothing for the children, so the descent stops. The root is
        // exempt, so its direct children are still compared.
        if (active == o.activeInHierarchy_ && &o != &root) return;
        if (active != o.activeInHierarchy_) {
            o.activeInHierarchy_ = active;
            changed.push_back(&o);
        }
        for (SceneObject* child : o.children_) self(self, *child, active);
    };
    recompute(recompute, root, root.parent_ ? root.parent_->activeInHierarchy_ : true);
    ComponentWalk walk(*this);
    for (SceneObject* o : changed) {
        if (o->destroyed_) continue;
        // The size is read again each time round because a hook may attach components here.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            if (o->activeInHierarchy_) {
                if (c.awake_) {
                    UpdateLive(c);
                } else if (batchDepth_ > 0) {
                    awakeQueue_.emplace_back(c);
                } else {
                    // First activation: components attached while the object was inactive wake
                    // here.
                    AwakeComponent(c);
                }
            } else {
                UpdateLive(c);
                // Comes after OnDisable, so a routine started by that hook is stopped too.
                // Disabling just the component leaves its routines running.
                routines_.StopAll(c);
            }
        }
    }
}

// A null parent makes the object a root. Refused requests return before anything has changed.
void Engine::Reparent(SceneObject& object, SceneObject* parent, bool worldPositionStays) {
    if (parent == object.parent_) return;
    // Keeps the tree free of cycles; the recursive walks over children_ would never end otherwise.
    if (parent && (parent == &object || parent->IsChildOf(object))) {
        Debug::LogWarning("SceneObject:SetParent: \"" + object.name_ + "\" cannot become a child of its own descendant");
        return;
    }
    if (parent && parent->destroyed_) {
        Debug::LogWarning("SceneObject:SetParent: \"" + object.name_ + "\" cannot become a child of \"" +
                          parent->name_ + "\": it is destroyed");
        return;
    }
    // Doomed with a tree it now leaves: it was put out of play, so it still goes, on its own.
    const bool doomed = object.pendingDestroy_;
    Transform& t = object.transform_;
    // Read before the links change, since afterwards these would be worked out from the new
    // parent.
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    const Vector3 scale = t.lossyScale();
    if (object.parent_) std::erase(object.parent_->children_, &object);
    object.parent_ = parent;
    if (parent) parent->children_.push_back(&object);
    if (worldPositionStays) {
        t.SetPosition(position);
        t.SetRotation(rotation);
        Vector3 parentScale = parent ? parent->transform_.lossyScale() : Vector3(1.0f);
        for (int i = 0; i < 3; ++i) {
            // Local scale is world scale divided by the parent's, axis by axis: 6 under a parent
            // of 2 gives 3. Where the parent's axis is 0 the result stays 0, which avoids dividing
            // by zero.
            if (parentScale[i] != 0.0f) parentScale[i] = scale[i] / parentScale[i];
        }
        t.SetLocalScale(parentScale);
    }
    if (parent && parent->destroying()) {
        Doom(object);
    } else if (doomed) {
        // The queued ancestor no longer reaches it, so it needs an entry of its own. A second
        // entry does no harm: DestroyObjectNow returns early for a destroyed object.
        destroyQueue_.emplace_back(object);
    }
    ApplyActivity(object);
}

void Engine::MarkDestroying(SceneObject& root) {
    root.pendingDestroy_ = true;
    for (SceneObject* child : root.children_) MarkDestroying(*child);
}

// Silences the tree without running hooks or freeing anything; OnDisable and OnDestroy come once
// the queue is processed.
void Engine::Doom(SceneObject& root) {
    MarkDestroying(root);
    // Out of play at once: only the running step finishes.
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    ComponentWalk walk(*this);
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.StopAll(c);
            delayed_.Cancel(c);
        }
    }
}

// Deferred: only the root is queued, and ProcessDestroyQueues does the rest. Repeated calls return
// at the first test.
void Engine::Destroy(SceneObject& object) {
    if (object.destroying() || tearingDown_) return;
    destroyQueue_.emplace_back(object);
    Doom(object);
}

void Engine::Destroy(Component& component) {
    if (component.destroying() || tearingDown_) return;
    component.pendingDestroy_ = true;
    componentDestroyQueue_.emplace_back(component);
    routines_.StopAll(component);
    delayed_.Cancel(component);
}

// Runs the hooks before returning, also for an object already pending. The memory stays in the
// graveyard until FlushGraveyard.
void Engine::DestroyImmediate(SceneObject& object) {
    if (tearingDown_) return;
    DestroyObjectNow(object);
}

void Engine::DestroyImmediate(Component& component) {
    if (tearingDown_) return;
    DestroyComponentNow(component);
}

// Set on the root because a scene load checks kept_ on roots only; calling this for a child keeps
// its whole tree.
void Engine::DontDestroyOnLoad(SceneObject& object) { object.root().kept_ = true; }

// Works in passes over the whole subtree, so the OnDisable hooks are done before the first
// OnDestroy and the objects are still linked while hooks run. Unlinking and marking come last.
void Engine::DestroyObjectNow(SceneObject& root) {
    if (root.destroyed_) return;
    // Hooks below may destroy components of these objects: they stay listed until the walk ends.
    ComponentWalk walk(*this);
    std::vector<SceneObject*> subtree;
    CollectSubtree(root, subtree);
    for (SceneObject* o : subtree) o->pendingDestroy_ = true;
    // Nothing of the dying objects runs again: routines and calls go first.
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            routines_.StopAll(c);
            delayed_.Cancel(c);
        }
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.live_) {
                c.live_ = false;
                Guarded(c, "OnDisable", [&] { c.OnDisable(); });
            }
        }
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.awake_ && !c.destroyNoticed_ && !c.destroyed_) {
                // Set before the hook, so a nested destruction cannot send OnDestroy twice.
                // Components that never woke get none.
                c.destroyNoticed_ = true;
                Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
            }
        }
    }
    if (root.destroyed_) return;  // a hook destroyed it meanwhile
    // Hooks may have added children; they go too, without hooks.
    subtree.clear();
    CollectSubtree(root, subtree);
    // Only the link to the surviving parent is cut; links inside the subtree go with it.
    if (root.parent_) std::erase(root.parent_->children_, &root);
    root.parent_ = nullptr;
    for (SceneObject* o : subtree) {
        o->pendingDestroy_ = true;
        o->destroyed_ = true;
        o->life_.reset();
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            routines_.StopAll(*c);
            delayed_.Cancel(*c);
            c->live_ = false;
            c->destroyed_ = true;
            c->life_.reset();
            // The slot is nulled, not erased, so loops by index and the other stored indexes stay
            // right until Compact. A component that was never listed fails this test.
            if (c->listIndex_ < components_.size() && components_[c->listIndex_] == c) {
                components_[c->listIndex_] = nullptr;
                componentsDirty_ = true;
            }
        }
        if (o->listIndex_ < objects_.size() && objects_[o->listIndex_].get() == o) {
            graveyard_.push_back(std::move(objects_[o->listIndex_]));
            objectsDirty_ = true;
        }
    }
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    c.pendingDestroy_ = true;
    routines_.StopAll(c);
    delayed_.Cancel(c);
    if (c.live_) {
        c.live_ = false;
        Guarded(c, "OnDisable", [&] { c.OnDisable(); });
    }
    if (c.awake_ && !c.destroyNoticed_) {
        c.destroyNoticed_ = true;
        Guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    // A hook may have destroyed the component through a nested call, which then did the remaining
    // steps.
    if (c.destroyed_) return;
    // Repeated because the hooks may have started new routines or calls.
    routines_.StopAll(c);
    delayed_.Cancel(c);
    c.destroyed_ = true;
    c.life_.reset();
    if (c.listIndex_ < components_.size() && components_[c.listIndex_] == &c) {
        components_[c.listIndex_] = nullptr;
        componentsDirty_ = true;
    }
    SceneObject& o = *c.object_;
    if (componentWalkDepth_ > 0) {
        // Someone is walking the list by index: it stays there, destroyed, until the walk ends.
        if (!o.compactPending_) {
            o.compactPending_ = true;
            componentsToCompact_.push_back(&o);
        }
        return;
    }
    auto& owned = o.components_;
    auto it = std::find_if(owned.begin(), owned.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != owned.end()) {
        componentGraveyard_.push_back(std::move(*it));
        owned.erase(it);
    }
}

// Both scans reread the size, so entries added to the queue being scanned are handled in the same
// pass; components queued by object hooks wait for the next round.
void Engine::ProcessDestroyQueues() {
    // Hooks of destroyed objects may destroy more; go on until both are empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        for (std::size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
            if (Component* c = componentDestroyQueue_[i].get()) DestroyComponentNow(*c);
        }
        componentDestroyQueue_.clear();
        for (std::size_t i = 0; i < destroyQueue_.size(); ++i) {
            if (SceneObject* o = destroyQueue_[i].get()) DestroyObjectNow(*o);
        }
        destroyQueue_.clear();
    }
}

void Engine::CallMethod(Component& c, const MethodRegistry::Method& method, std::string_view argument) {
    Guarded(c, method.name.c_str(), [&] { method.call(c, argument); });
}

void Engine::EndBatch() {
    if (--batchDepth_ == 0) FlushAwake();
}

void Engine::FlushAwake() {
    // Shared by nested flushes (a template instantiated from an Awake): the
    // inner one finishes the whole queue before its Instantiate returns.
    ++flushDepth_;
    // The head moves on before the hook runs, so a nested flush continues with the next entry.
    // With A, B, C queued and A's Awake adding D, the inner flush wakes B, C and D, and the outer
    // loop then finds nothing left.
    while (awakeHead_ < awakeQueue_.size()) {
        Component* c = awakeQueue_[awakeHead_++].get();
        // An inactive component is dropped from the queue but not lost: ApplyActivity wakes it on
        // activation.
        if (!c || c->awake_ || c->destroying() || !c->object_->activeInHierarchy_) continue;
        AwakeComponent(*c);
    }
    if (--flushDepth_ == 0) {
        awakeQueue_.clear();
        awakeHead_ = 0;
    }
}

void Engine::RunStarts() {
    if (pendingStart_.empty()) return;
    // Swapped out first, so components queued by a Start hook wait for the next call.
    startScan_.swap(pendingStart_);
    for (std::size_t i = 0; i < startScan_.size(); ++i) {
        Component* c = startScan_[i].get();
        if (!c || c->started_) continue;
        if (!c->live_ || c->destroying()) {
            if (!c->destroying()) pendingStart_.push_back(startScan_[i]);  // starts once first enabled
            continue;
        }
        c->started_ = true;
        Guarded(*c, "Start", [&] { c->Start(); });
    }
    startScan_.clear();
}

// Closes the gaps and renumbers: in [A, null, B], B moves from slot 2 to 1, and a stale index
// would miss it.
void Engine::Compact() {
    CompactComponentLists();
    if (objectsDirty_) {
        std::erase(objects_, nullptr);
        for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->listIndex_ = i;
        objectsDirty_ = false;
    }
    if (componentsDirty_) {
        std::erase(components_, nullptr);
        for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->listIndex_ = i;
        componentsDirty_ = false;
    }
}

void Engine::FlushGraveyard() {
    if (componentWalkDepth_ > 0) return;  // a walker may still stand on one of them
    // Component destructors may call back into the engine; release a detached batch.
    while (!graveyard_.empty() || !componentGraveyard_.empty()) {
        auto objects = std::move(graveyard_);
        auto components = std::move(componentGraveyard_);
        graveyard_.clear();
        componentGraveyard_.clear();
        // Single components go first, while an owner from the same batch still exists.
        components.clear();
        objects.clear();
    }
}

// Returns the first match in list order, or null. Inactive objects and those being destroyed are
// passed over.
SceneObject* Engine::Find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (o && !o->destroying() && o->activeInHierarchy_ && o->name_ == name) return o.get();
    }
    return nullptr;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_) {
        if (o && !o->destroying() && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    }
    return nullptr;
}

std::vector<SceneObject*> Engine::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_) {
        if (o && !o->destroying() && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    }
    return out;
}

}  // namespace engine
