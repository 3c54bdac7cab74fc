/*
 * Switches between shown and hidden by animation triggers, or by setting alpha and rotation each
 * frame when the object has no animator.
 */
#include "ui/CircularSpinner.h"

#include "engine/Animator.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"
#include "engine/Transform.h"

namespace ui {

namespace {

void Trigger(engine::Animator* anim, const char* reset, const char* set) {
    if (!anim) return;
    // Clears the opposite trigger, which could still be pending and undo the new fade.
    if (anim->HasParameter(reset)) anim->ResetTrigger(reset);
    if (anim->HasParameter(set)) anim->SetTrigger(set);
}

}  // namespace

void CircularSpinner::FadeIn() {
    if (isVisible) return;
    isVisible = true;
    Trigger(GetComponent<engine::Animator>(), "FadeOut", "FadeIn");
}

void CircularSpinner::FadeOut() {
    if (!isVisible) return;
    isVisible = false;
    Trigger(GetComponent<engine::Animator>(), "FadeIn", "FadeOut");
}

void CircularSpinner::Update() {
    if (GetComponent<engine::Animator>()) return;
    if (auto* group = GetComponent<engine::CanvasGroup>()) group->SetAlpha(isVisible ? 1.0f : 0.0f);
    // Scaled by frame time: 0.02 s turns it by 5.4 degrees.
    if (isVisible) transform().Rotate({0.0f, 0.0f, -kDegreesPerSecond * engine().frameTime().deltaTime});
}

}  // namespace ui
