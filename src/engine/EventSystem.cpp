/*
 * Picks one event system per frame to run and gives its input module the means to turn pointer
 * state into handler calls. Enabling registers the component and hooks the Input phase; the hook
 * tests isCurrent, so of several enabled systems a single one ticks. RaycastAll gathers and sorts
 * hits, and the hover and Send methods deliver events through ExecuteEvents. The hover state lives
 * in the caller's PointerEventData (pointerEnter and hovered), while chain_ is scratch space for
 * one hover move.
 */
#include "engine/EventSystem.h"

#include <cmath>

#include "engine/ComponentCast.h"
#include "engine/BaseInputModule.h"
#include "engine/BaseRaycaster.h"
#include "engine/CanvasGroup.h"
#include "engine/ComponentRegistry.h"
#include "engine/EventHandlers.h"
#include "engine/ExecuteEvents.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// By distance with NaN after everything, then the higher sorting order,
// then, within one canvas tree, the later drawn.
bool Before(const RaycastResult& a, const RaycastResult& b) {
    // Distances 2 and NaN give true, and false the other way round; two NaNs count as equal and
    // fall through to the sorting order.
    const bool aNan = std::isnan(a.distance);
    const bool bNan = std::isnan(b.distance);
    if (aNan != bNan) return bNan;
    if (!aNan && a.distance != b.distance) return a.distance < b.distance;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    const Canvas* root = a.rootCanvas.get();
    // Depth is counted within one root's walk and can't be compared across roots, so such results
    // are equal both ways and keep their order.
    return root && root == b.rootCanvas.get() && a.depth > b.depth;
}

// An object counts as its own ancestor, and `a` is climbed from the bottom, so the first match is
// the deepest shared object. Null on either side gives null, which makes CollectChain run to the
// top.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    if (!a || !b) return nullptr;
    for (SceneObject* x = a; x; x = x->parent()) {
        for (SceneObject* y = b; y; y = y->parent()) {
            if (x == y) return x;
        }
    }
    return nullptr;
}

int Depth(const SceneObject* o) {
    int d = 0;
    for (; o && o->parent(); o = o->parent()) ++d;
    return d;
}

// Stable; the lists are a hover chain long.
void SortDeepestFirst(std::vector<Handle<SceneObject>>& objects) {
    for (std::size_t i = 1; i < objects.size(); ++i) {
        Handle<SceneObject> moving = std::move(objects[i]);
        const int depth = Depth(moving.get());
        std::size_t j = i;
        // Strictly less, so equal depths keep their order: depths 1, 3, 2 become 3, 1, 2 and then
        // 3, 2, 1.
        while (j > 0 && Depth(objects[j - 1].get()) < depth) {
            objects[j] = std::move(objects[j - 1]);
            --j;
        }
        objects[j] = std::move(moving);
    }
}

}  // namespace

EventSystem* EventSystem::current(Engine& engine) {
    return engine.Facility<ComponentRegistry<EventSystem>>().First(
        [](EventSystem& e) { return e.isActiveAndEnabled() && !e.destroying(); });
}

bool EventSystem::isCurrent() const { return current(engine()) == this; }

BaseInputModule* EventSystem::currentInputModule() const {
    const SceneObject& o = gameObject();
    // Searched in component order on each call, so when one module is switched off the next usable
    // one takes over by itself.
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        auto* m = ComponentAs<BaseInputModule>(o.GetComponentAt(i));
        if (m && m->isActiveAndEnabled() && !m->destroying() && m->IsModuleSupported()) return m;
    }
    return nullptr;
}

void EventSystem::Tick() {
    if (BaseInputModule* m = currentInputModule()) m->Process();
}

void EventSystem::OnEnable() {
    engine().Facility<ComponentRegistry<EventSystem>>().Add(*this, registryOrder_);
    hook_ = engine().AddPhaseHook(FramePhase::Input, [this] {
        if (isCurrent()) Tick();
    });
}

void EventSystem::OnDisable() {
    // The hook captured `this`, so it has to be gone before the component is.
    engine().RemovePhaseHook(hook_);
    hook_ = 0;
    engine().Facility<ComponentRegistry<EventSystem>>().Remove(*this);
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    // GraphicRaycaster::Raycast appends, so the list is emptied once here, before the ray casters
    // take their turns.
    results.clear();
    BaseRaycaster::ForEach(engine(), [&](BaseRaycaster& r) { r.Raycast(eventData, results); });
    SortRaycastResults(results);
}

void EventSystem::SortRaycastResults(std::vector<RaycastResult>& results) {
    // Insertion sort: stable and in place; a ray crosses few targets.
    for (std::size_t i = 1; i < results.size(); ++i) {
        if (!Before(results[i], results[i - 1])) continue;
        RaycastResult moving = std::move(results[i]);
        std::size_t j = i;
        while (j > 0 && Before(moving, results[j - 1])) {
            results[j] = std::move(results[j - 1]);
            --j;
        }
        results[j] = std::move(moving);
    }
}

void EventSystem::CollectChain(SceneObject* from, const SceneObject* stop) {
    chain_.clear();
    for (SceneObject* o = from; o && o != stop; o = o->parent()) chain_.emplace_back(o);
}

void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnterTarget) {
    SceneObject* entered = data.pointerEnter.get();
    if (!newEnterTarget || !entered) {
        // Off everything (or the entered object is gone): every hovered
        // object still there gets its exit, deepest first.
        chain_.clear();
        // Expired handles are dropped first, since an object that is gone has no depth to sort by.
        for (const auto& h : data.hovered) {
            if (h) chain_.push_back(h);
        }
        data.hovered.clear();
        SortDeepestFirst(chain_);
        for (const auto& h : chain_) {
            if (SceneObject* o = h.get()) {
                ExecuteEvents::Execute<IPointerExitHandler>(
                    *o, "OnPointerExit", [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
            }
        }
        chain_.clear();
        if (!newEnterTarget) {
            data.pointerEnter.reset();
            return;
        }
        entered = nullptr;
    }
    if (entered == newEnterTarget) return;

    // Moving from A to its sibling B under P gives P as the root: A exits, B enters, and P hears
    // nothing. Moving from A up to P itself also gives P, so A exits and the enter chain is empty.
    SceneObject* root = CommonRoot(entered, newEnterTarget);
    // Both chains are gathered as handles before any handler runs: a handler
    // may destroy or move the objects.
    CollectChain(entered, root);
    for (const auto& h : chain_) {
        SceneObject* o = h.get();
        if (!o) continue;
        ExecuteEvents::Execute<IPointerExitHandler>(*o, "OnPointerExit",
                                                    [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        // The object leaves the hovered list even when it had no exit handler. Its handler may
        // have destroyed it, in which case its entry is caught by the expired test.
        std::erase_if(data.hovered, [&](const Handle<SceneObject>& k) { return k.get() == o || k.expired(); });
    }
    Handle<SceneObject> target(newEnterTarget);
    // Set between the two passes: exit handlers still see the old object in pointerEnter, enter
    // handlers see the new one.
    data.pointerEnter = target;
    CollectChain(newEnterTarget, root);
    for (const auto& h : chain_) {
        SceneObject* o = h.get();
        if (!o) continue;
        ExecuteEvents::Execute<IPointerEnterHandler>(*o, "OnPointerEnter",
                                                     [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        // Recorded whether or not a handler ran, so that the exit pass covers the whole chain.
        data.hovered.push_back(h);
    }
    chain_.clear();
}

SceneObject* EventSystem::FindClickHandler(SceneObject* target) {
    return ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
}

SceneObject* EventSystem::SendPointerClick(PointerEventData& data, SceneObject& target) {
    SceneObject* handler = FindClickHandler(&target);
    if (!handler) return nullptr;
    // Both ends are tested because a group may sit between them: a label in a group that is not
    // interactable blocks the click, even if the button above it allows one.
    if (!CanvasGroup::Effective(target).interactable || !CanvasGroup::Effective(*handler).interactable) {
        return nullptr;
    }
    ExecuteEvents::Execute<IPointerClickHandler>(*handler, "OnPointerClick",
                                                 [&](IPointerClickHandler& x) { x.OnPointerClick(data); });
    return handler;
}

// Returns the object that handled the press, which may be an ancestor of `target`. SendPointerUp
// does not climb, so it needs that object to reach an up handler there.
SceneObject* EventSystem::SendPointerDown(PointerEventData& data, SceneObject& target) {
    return ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        target, "OnPointerDown", [&](IPointerDownHandler& x) { x.OnPointerDown(data); });
}

void EventSystem::SendPointerUp(PointerEventData& data, SceneObject& target) {
    ExecuteEvents::Execute<IPointerUpHandler>(target, "OnPointerUp",
                                              [&](IPointerUpHandler& x) { x.OnPointerUp(data); });
}

}  // namespace engine
