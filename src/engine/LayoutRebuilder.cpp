/*
 * Drives layout over a subtree and answers the size queries that groups make while they measure.
 * Rebuild carries sizes down from parent to child, while GetSizes brings needs up from nested
 * groups. IsTopmost decides which component may start the walk.
 */
#include "engine/LayoutRebuilder.h"

#include <algorithm>

#include "engine/ComponentCast.h"
#include "engine/AspectRatioFitter.h"
#include "engine/LayoutElement.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// A component that is switched off or being destroyed does not count, so it cannot keep those
// below it from starting a rebuild.
bool IsLayoutComponent(const Component* c) {
    return c && c->isActiveAndEnabled() && !c->destroying() &&
           (IsA<LayoutGroup>(*c) || IsA<AspectRatioFitter>(*c));
}

template <typename T>
T* Live(const SceneObject& o) {
    // The first live match in component order is used, so a second group on the same object is
    // never run by Rebuild.
    for (std::size_t i = 0; i < o.componentCount(); ++i) {
        auto* t = ComponentAs<T>(o.GetComponentAt(i));
        if (t && t->isActiveAndEnabled() && !t->destroying()) return t;
    }
    return nullptr;
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) { Rebuild(root.gameObject()); }

void LayoutRebuilder::Rebuild(SceneObject& root) {
    if (!root.activeInHierarchy()) return;
    // The order matters: the group reads this object's rectangle, which the fitter may change, and
    // the children need the sizes the group gives them.
    if (auto* fitter = Live<AspectRatioFitter>(root)) fitter->Apply();
    if (auto* group = Live<LayoutGroup>(root)) group->SetLayout();
    for (SceneObject* child : root.children()) Rebuild(*child);
}

LayoutSizes LayoutRebuilder::GetSizes(const RectTransform& rect, RectTransform::Axis axis) {
    const SceneObject& o = rect.gameObject();
    LayoutSizes s;
    if (const auto* group = Live<const LayoutGroup>(o)) s = group->CalculateSizes(axis);
    if (const auto* e = Live<const LayoutElement>(o)) {
        const bool x = axis == RectTransform::Axis::Horizontal;
        const float min = x ? e->minWidth : e->minHeight;
        const float preferred = x ? e->preferredWidth : e->preferredHeight;
        const float flexible = x ? e->flexibleWidth : e->flexibleHeight;
        // 0 is a real setting and replaces the group's value; only negatives fall through.
        if (min >= 0.0f) s.min = min;
        if (preferred >= 0.0f) s.preferred = preferred;
        if (flexible >= 0.0f) s.flexible = flexible;
    }
    // An element minimum of 80 over a group's preferred 50 raises preferred to 80.
    s.preferred = std::max(s.min, s.preferred);
    return s;
}

bool LayoutRebuilder::IsTopmost(const Component& layoutComponent) {
    const SceneObject& own = layoutComponent.gameObject();
    for (std::size_t i = 0; i < own.componentCount(); ++i) {
        const Component* c = own.GetComponentAt(i);
        if (c == &layoutComponent) break;
        if (IsLayoutComponent(c)) return false;
    }
    // The search goes past ancestors without layout components, because Rebuild also passes
    // through such objects.
    for (const SceneObject* o = own.parent(); o; o = o->parent()) {
        for (std::size_t i = 0; i < o->componentCount(); ++i) {
            if (IsLayoutComponent(o->GetComponentAt(i))) return false;
        }
    }
    return true;
}

}  // namespace engine
