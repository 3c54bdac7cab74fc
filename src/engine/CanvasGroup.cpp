/*
 * Folds canvas groups into one State: Apply takes the groups of a single object, Combine climbs
 * the ancestors until one stops it. Alphas of 0.5 on an object and 0.5 on its parent give 0.25, or
 * 0.5 if the object's group ignores its parents.
 */
#include "engine/CanvasGroup.h"

#include <cmath>

#include "engine/ComponentCast.h"
#include "engine/SceneObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    // NaN fails both comparisons below and would pass through the clamp.
    if (std::isnan(alpha)) alpha = 0.0f;
    alpha_ = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}

bool CanvasGroup::Apply(const SceneObject& object, State& state) {
    bool stop = false;
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        const auto* g = ComponentAs<const CanvasGroup>(object.GetComponentAt(i));
        if (!g || !g->enabled() || g->destroying()) continue;
        state.alpha *= g->alpha_;
        state.interactable = state.interactable && g->interactable;
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
        // The loop goes on after this, so the object's other groups still count.
        stop = stop || g->ignoreParentGroups;
    }
    return stop;
}

CanvasGroup::State CanvasGroup::Combine(const SceneObject& object, State below, bool stopped) {
    for (const SceneObject* o = &object; o && !stopped; o = o->parent()) stopped = Apply(*o, below);
    return below;
}

CanvasGroup::State CanvasGroup::Effective(const SceneObject& object) { return Combine(object, State{}); }

}  // namespace engine
