#include "ui/CircularSpinner.h"

#include "engine/Animator.h"

namespace ui {

namespace {

void Trigger(engine::Animator* anim, const char* reset, const char* set) {
    if (!anim) return;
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

}  // namespace ui
