/*
 * Reduces the pointer flags and the interactable check to one SelectionState and shows it as a
 * tint or an animator trigger. Pointer events set a flag and call Refresh, which compares the
 * result of Evaluate with the stored state and hands changes to DoStateTransition. LateUpdate runs
 * the same path each time, so a canvas group change that raises no event here still shows.
 */
#include "engine/Selectable.h"

#include "engine/ComponentCast.h"
#include "engine/Animator.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// Alpha is scaled with the rest and nothing is clamped: the default disabled alpha 0.5 with a
// multiplier of 2 gives 1.0.
Color Scaled(const Color& c, float k) { return Color{c.r * k, c.g * k, c.b * k, c.a * k}; }

}  // namespace

void Selectable::SetInteractable(bool interactable) {
    if (interactable_ == interactable) return;
    interactable_ = interactable;
    // While the control is off only the flag is stored; the instant refresh in OnEnable shows it
    // later.
    if (isActiveAndEnabled()) Refresh(false);
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::Effective(gameObject()).interactable; }

Graphic* Selectable::graphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return FirstComponent<Graphic>(gameObject());
}

// The order of the tests is the priority. A held control that loses interaction reads Disabled,
// and one whose pointer slides off while held stays Pressed until the release.
SelectionState Selectable::Evaluate() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Refresh(bool instant) {
    const SelectionState next = Evaluate();
    // Instant forces the transition even without a change. OnEnable needs this: state_ is already
    // Normal after OnDisable, so normalColor would otherwise not be applied.
    if (next == state_ && !instant) return;
    state_ = next;
    DoStateTransition(state_, instant);
}

void Selectable::SetTrigger(const std::string& name) {
    Animator* animator = FirstComponent<Animator>(gameObject());
    if (!animator || !animator->isActiveAndEnabled() || !animator->hasController()) return;
    const AnimationTriggers& t = animationTriggers;
    // Clears triggers still waiting from earlier states, so that only the new one can fire. Names
    // the controller lacks are skipped.
    for (const std::string* other : {&t.normalTrigger, &t.highlightedTrigger, &t.pressedTrigger, &t.disabledTrigger}) {
        if (animator->HasParameter(*other)) animator->ResetTrigger(*other);
    }
    animator->SetTrigger(name);
}

void Selectable::DoStateTransition(SelectionState state, bool /*instant*/) {
    switch (transition) {
        case Transition::None:
            break;
        case Transition::ColorTint: {
            Graphic* g = graphic();
            if (!g) break;
            const Color* c = &colors.normalColor;
            if (state == SelectionState::Highlighted) c = &colors.highlightedColor;
            if (state == SelectionState::Pressed) c = &colors.pressedColor;
            if (state == SelectionState::Disabled) c = &colors.disabledColor;
            g->CrossFadeColor(Scaled(*c, colors.colorMultiplier));
            break;
        }
        case Transition::Animation: {
            const AnimationTriggers& t = animationTriggers;
            const std::string* name = &t.normalTrigger;
            if (state == SelectionState::Highlighted) name = &t.highlightedTrigger;
            if (state == SelectionState::Pressed) name = &t.pressedTrigger;
            if (state == SelectionState::Disabled) name = &t.disabledTrigger;
            SetTrigger(*name);
            break;
        }
    }
}

void Selectable::OnEnable() {
    pointerDown_ = false;
    Refresh(true);
}

void Selectable::OnDisable() {
    pointerInside_ = false;
    pointerDown_ = false;
    // Set directly, without Refresh, so DoStateTransition does not run here; an override with
    // extra looks has to undo them in its own OnDisable.
    state_ = SelectionState::Normal;
    // Leaves no tint or trigger behind.
    if (transition == Transition::ColorTint) {
        if (Graphic* g = graphic()) g->CrossFadeColor(Color::White());
    } else if (transition == Transition::Animation) {
        SetTrigger(animationTriggers.normalTrigger);
    }
}

void Selectable::LateUpdate() { Refresh(false); }

void Selectable::OnPointerEnter(PointerEventData& /*eventData*/) {
    pointerInside_ = true;
    Refresh(false);
}

void Selectable::OnPointerExit(PointerEventData& /*eventData*/) {
    pointerInside_ = false;
    Refresh(false);
}

void Selectable::OnPointerDown(PointerEventData& /*eventData*/) {
    // A press that begins while interaction is off is not recorded, so allowing interaction during
    // that hold shows Highlighted, not Pressed.
    if (IsInteractable()) pointerDown_ = true;
    Refresh(false);
}

void Selectable::OnPointerUp(PointerEventData& /*eventData*/) {
    // Cleared whatever the interactable state, or a control disabled during a press would come
    // back as Pressed.
    pointerDown_ = false;
    Refresh(false);
}

}  // namespace engine
