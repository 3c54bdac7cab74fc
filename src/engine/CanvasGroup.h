#pragma once
// Alpha and input flags for a whole subtree of UI. What an element gets is
// the product of the alphas and the AND of the flags of every switched-on
// group on its own object and its ancestors, up to and including the first
// object whose group ignores its parents. Alpha only draws: an element under
// a group of alpha 0 still takes rays while the groups block them.
#include "engine/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    struct State {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
        friend bool operator==(const State&, const State&) = default;
    };

    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    float alpha() const { return alpha_; }
    // Clamped to [0, 1]; NaN becomes 0.
    void SetAlpha(float alpha);

    // What the groups give an element on `object`.
    static State Effective(const SceneObject& object);
    // The same, starting from a state already gathered below `object`
    // (only `object` and its ancestors are added; `stopped` tells that a
    // group below ignored its parents, so nothing is added).
    static State Combine(const SceneObject& object, State below, bool stopped = false);
    // Folds the groups of one object into a state; true when one of them
    // ignores its parents.
    static bool Apply(const SceneObject& object, State& state);

private:
    float alpha_ = 1.0f;
};

}  // namespace engine
