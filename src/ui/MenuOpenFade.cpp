/*
 * Builds the menu's two-state animator and, each frame, moves the group's alpha according to the
 * state the animator is in, so a reversal halfway continues from the alpha reached.
 */
#include "ui/MenuOpenFade.h"

#include <algorithm>

#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/CanvasGroup.h"
#include "engine/Engine.h"

namespace ui {

std::shared_ptr<engine::AnimatorController> MenuOpenFade::Controller() {
    auto c = std::make_shared<engine::AnimatorController>();
    c->AddTrigger("isOpen").AddTrigger("isClosed");
    c->AddState("Closed", kFadeSeconds).AddState("Open", kFadeSeconds);
    c->AddTransition("Closed", "Open", 0.0f).When("isOpen");
    c->AddTransition("Open", "Closed", 0.0f).When("isClosed");
    return c;
}

void MenuOpenFade::LateUpdate() {
    auto* g = group.get();
    auto* anim = GetComponent<engine::Animator>();
    if (!g || !anim) return;
    const bool open = anim->IsInState("Open");
    // A frame of 0.02 s gives a step of 0.1, so a full fade takes ten such frames.
    const float step = engine().frameTime().deltaTime / kFadeSeconds;
    g->SetAlpha(std::clamp(g->alpha() + (open ? step : -step), 0.0f, 1.0f));
    g->interactable = open;
    g->blocksRaycasts = open;
}

}  // namespace ui
