/*
 * Compares the current experience's group and render indexes with zero and sets the button's group
 * to match.
 */
#include "ui/HomeButtonState.h"

#include "engine/CanvasGroup.h"
#include "engine/SceneObject.h"
#include "viewer/VREMaster.h"

namespace ui {

bool HomeButtonState::AtHome(const viewer::VREMaster* catalogue) {
    auto vre = catalogue ? catalogue->CurrentVRE() : nullptr;
    // No catalogue or no current experience counts as at home, so the button is dimmed.
    if (!vre) return true;
    // The test reads the first group; an experience without groups counts as at home.
    if (content::CountOf(vre->sgs) == 0 || !vre->sgs->front()) return true;
    return vre->sgIdx == 0 && vre->sgs->front()->fprIdx == 0;
}

void HomeButtonState::Apply(engine::SceneObject* homeButton, const viewer::VREMaster* catalogue) {
    if (!homeButton) return;
    auto* group = homeButton->GetComponent<engine::CanvasGroup>();
    // Added on first use; later calls find the same group.
    if (!group) group = &homeButton->AddComponent<engine::CanvasGroup>();
    const bool atHome = AtHome(catalogue);
    group->SetAlpha(atHome ? kDimmedAlpha : 1.0f);
    group->interactable = !atHome;
    group->blocksRaycasts = !atHome;
}

}  // namespace ui
