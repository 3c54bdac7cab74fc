#pragma once
// Runs the layout of a subtree: top-down, each active object's aspect-ratio
// fitter, then its layout group, then its children. The layout components
// do this themselves every LateUpdate (only the topmost one of a subtree,
// so each subtree is laid out once per frame); call
// ForceRebuildLayoutImmediate after changing sizes or texts when the new
// layout is needed before then.
#include "engine/LayoutGroup.h"
#include "engine/RectTransform.h"

namespace engine {

class Component;
class SceneObject;

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform& root);
    static void Rebuild(SceneObject& root);

    // A child's sizes along an axis for a group that sizes it: its own
    // layout group's needs, overridden by each value its LayoutElement sets;
    // 0 where neither says. Preferred is never below minimum.
    static LayoutSizes GetSizes(const RectTransform& rect, RectTransform::Axis axis);

    // No layout component that is switched on sits above this one: not on
    // an ancestor, nor earlier on the same object.
    static bool IsTopmost(const Component& layoutComponent);
};

}  // namespace engine
