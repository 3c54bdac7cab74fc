/*
 * Switches the sleep tooltip on and off with the pointer, and makes one UI group follow several
 * others frame by frame.
 */
#include "ui/VR_Gui_BotStatusBar.h"

#include "content/Configuration.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/SceneObject.h"
#include "ui/LiteralText.h"

namespace ui {

void VR_Gui_BotStatusBar::OnHover_ControllerSleep() {
    ShowLiteral(txtTooltip.get(), content::Configuration::TOOLTIP_CONTROLLER_SLEEP);
    if (auto* arrow = toolTipArrowControllerSleep.get()) arrow->SetActive(true);
    if (auto* root = toolTipRoot.get()) root->SetActive(true);
    engine::Debug::Log("OnHover_ControllerSleep");
}

void VR_Gui_BotStatusBar::OnHoverExit() {
    if (auto* arrow = toolTipArrowControllerSleep.get()) arrow->SetActive(false);
    if (auto* root = toolTipRoot.get()) root->SetActive(false);
}

void VR_Gui_MirrorCanvasGroup::Update() {
    auto* own = GetComponent<engine::CanvasGroup>();
    if (!own) return;
    // Starting from 0 makes the own group transparent when no followed group is alive; two groups
    // at 0.5 pass 1.0 to SetAlpha.
    float sum = 0.0f;
    for (const auto& group : cgs) {
        if (auto* g = group.get()) sum += g->alpha();
    }
    own->SetAlpha(sum);
}

}  // namespace ui
